#pragma once
// Weak, generation-checked handles between scene objects and components.
// A Ref reads as empty once its target is destroyed; dereferencing an empty Ref
// throws MissingReferenceException, which the frame loop catches and logs.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Base of everything a Ref can point at: it owns a slot in the handle table for its lifetime.
class Referenceable {
public:
    Referenceable();
    virtual ~Referenceable();
    Referenceable(const Referenceable&) = delete;
    Referenceable& operator=(const Referenceable&) = delete;

    uint32_t HandleIndex() const { return m_handleIndex; }
    uint32_t HandleGeneration() const { return m_handleGeneration; }

private:
    uint32_t m_handleIndex;
    uint32_t m_handleGeneration;
};

namespace detail {
/// The live target of a slot, or null when the generation no longer matches.
Referenceable* ResolveHandle(uint32_t index, uint32_t generation);
[[noreturn]] void ThrowMissingReference(const char* mangledTypeName, bool everAssigned);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) { Reset(other.Get()); }

    /// The target, or null when it was never set or has been destroyed.
    T* Get() const {
        if (m_index == 0) return nullptr;
        return detail::ResolveHandle(m_index, m_generation) ? m_target : nullptr;
    }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset(T* target = nullptr) {
        m_target = target;
        m_index = target ? static_cast<const Referenceable*>(target)->HandleIndex() : 0;
        m_generation = target ? static_cast<const Referenceable*>(target)->HandleGeneration() : 0;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T& Checked() const {
        T* target = Get();
        if (!target) detail::ThrowMissingReference(typeid(T).name(), m_index != 0);
        return *target;
    }

    T* m_target = nullptr;
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

}  // namespace engine
