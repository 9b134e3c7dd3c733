#include "platform/fault.h"

#include <map>
#include <mutex>
#include <string>

namespace platform::fault {
namespace {

struct Plan {
    int skip = 0;
    int failures = 0;
    int calls = 0;
};

// Both live for the whole process and are never destroyed: the audio thread
// can still create voices and buffers while the program's statics are being
// torn down at exit.
std::mutex& planMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<std::string, Plan, std::less<>>& plans()
{
    static auto* p = new std::map<std::string, Plan, std::less<>>;
    return *p;
}

} // namespace

void failNext(std::string_view call, int count, int skip)
{
    std::lock_guard lock(planMutex());
    Plan& plan = plans()[std::string(call)];
    plan.failures = count;
    plan.skip = skip;
}

bool shouldFail(std::string_view call)
{
    std::lock_guard lock(planMutex());
    auto it = plans().find(call);
    if (it == plans().end())
        it = plans().emplace(std::string(call), Plan{}).first;
    Plan& plan = it->second;
    ++plan.calls;
    if (plan.failures <= 0)
        return false;
    if (plan.skip > 0) {
        --plan.skip;
        return false;
    }
    --plan.failures;
    return true;
}

int callCount(std::string_view call)
{
    std::lock_guard lock(planMutex());
    auto it = plans().find(call);
    return it == plans().end() ? 0 : it->second.calls;
}

void reset()
{
    std::lock_guard lock(planMutex());
    plans().clear();
}

} // namespace platform::fault
