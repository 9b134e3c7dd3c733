// Objects noted across frames, each counted once. They are told apart by a
// weak link, not by their address: a freed object's address is reused by
// the next one made, but the weak link keeps its control block, so no later
// object can take its place.
#pragma once

#include <cstddef>
#include <memory>
#include <set>

namespace testing_support {

template <class T>
class SeenObjects {
public:
    void note(const std::shared_ptr<T>& object) { seen_.insert(object); }
    std::size_t size() const { return seen_.size(); }

private:
    std::set<std::weak_ptr<T>, std::owner_less<std::weak_ptr<T>>> seen_;
};

} // namespace testing_support
