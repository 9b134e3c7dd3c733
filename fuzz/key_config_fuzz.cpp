// Key-configuration files come from outside: any bytes must be read within
// bounds, without a crash or a huge allocation.
#include <kestrix/direct_input8_wrapper.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ORVALE_NO_DIALOGS", "1", 1);
    char pattern[] = "/tmp/orvale_key_config_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        std::abort();
    close(fd);
    g_path = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(g_path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    Kestrix::DirectInput8Wrapper input;
    input.loadControllerName(g_path);
    input.loadKeyConfig(g_path);
    for (int n = 0; n < 10; ++n)
        input.getControllerTable(n);
    platform::clearRecordedMessageBoxes();
    return 0;
}
