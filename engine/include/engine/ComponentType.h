#pragma once
// Class numbers of components, so that finding a component by class needs no type-information walk.
#include <atomic>
#include <cstdint>

namespace engine {

namespace detail {
// A dense number per component class, so that finding a component compares numbers instead of
// walking the class's type information.
int NextComponentTypeId();
template <class T>
int ComponentTypeId() {
    static const int id = NextComponentTypeId();
    return id;
}
// What is known of one concrete class: for each asked-for class id, whether it is one
// (0 not yet asked, 1 yes, 2 no). The answer is the same for every instance, so one cast
// per pair of classes is enough.
struct ComponentKind {
    static constexpr int kKnown = 512;
    std::atomic<uint8_t> isA[kKnown] = {};
};
template <class T>
ComponentKind& KindOf() {
    static ComponentKind kind;
    return kind;
}
}  // namespace detail

}  // namespace engine
