// orvale_shaderc: the game's shader compiler process. The game starts it
// once, beside itself, and sends it HLSL texts over the socket it is given
// as descriptor 3; a text that crashes the compiler takes down only this
// process, and the game starts a new one for its next shader. It ends when
// the game closes its end, at once even in the middle of a compile.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "hlsl_compiler.h"
#include "shader_compiler_protocol.h"

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "usage: %s --serve\n"
                             "Compiles the HLSL texts that the game sends on descriptor %d.\n",
                     argv[0], platform::COMPILER_SOCKET_FD);
        return 2;
    }
    platform::exitWhenPeerCloses(platform::COMPILER_SOCKET_FD);
    std::vector<std::uint8_t> frame;
    while (platform::receiveFrame(platform::COMPILER_SOCKET_FD, frame) == platform::Transfer::Done) {
        platform::CompileRequest request;
        if (!platform::decodeCompileRequest(frame, request))
            break;
        const platform::HlslCompileResult result =
            platform::compileHlsl(request.source.data(), request.source.size(), request.sourceName, request.entry,
                                  request.profile, request.varyings);
        if (platform::sendFrame(platform::COMPILER_SOCKET_FD, platform::encodeCompileAnswer(result, request.varyings)) !=
            platform::Transfer::Done)
            break;
    }
    // glslang's process-wide tables are left to the system.
    std::fflush(stderr);
    ::_exit(0);
}
