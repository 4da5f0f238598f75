/*
 * Gives a Referenceable a slot in one process-wide table and turns an index and generation pair
 * back into the live object, or null once it is gone. Construction claims a slot; destruction
 * bumps the slot's generation and puts it on a free list, so handles to a dead object stop
 * matching even after the slot is reused. Failed accesses end in an exception that names the
 * demangled type.
 */
#include "engine/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace engine {
namespace {

struct Slot {
    Referenceable* target = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

// Slot 0 is never handed out so that index 0 means "empty".
struct HandleTable {
    std::vector<Slot> slots{Slot{}};
    // Head of the free list threaded through nextFree; 0 ends it.
    uint32_t firstFree = 0;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // Falls back to the mangled name when demangling fails. The text is copied into the returned
    // string before the malloc'd buffer is freed.
    return status == 0 && name ? name.get() : mangled;
}

}  // namespace

Referenceable::Referenceable() {
    HandleTable& table = Table();
    if (table.firstFree != 0) {
        m_handleIndex = table.firstFree;
        table.firstFree = table.slots[m_handleIndex].nextFree;
    } else {
        m_handleIndex = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    // Taken only now, because emplace_back may move the vector's storage.
    Slot& slot = table.slots[m_handleIndex];
    slot.target = this;
    m_handleGeneration = slot.generation;
}

Referenceable::~Referenceable() {
    HandleTable& table = Table();
    Slot& slot = table.slots[m_handleIndex];
    slot.target = nullptr;
    // With slot 5 at generation 1, a handle (5, 1) fails from here on and the next owner gets (5,
    // 2).
    ++slot.generation;
    slot.nextFree = table.firstFree;
    table.firstFree = m_handleIndex;
}

namespace detail {

Referenceable* ResolveHandle(uint32_t index, uint32_t generation) {
    const HandleTable& table = Table();
    if (index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[index];
    return slot.generation == generation ? slot.target : nullptr;
}

void ThrowMissingReference(const char* mangledTypeName, bool everAssigned) {
    const std::string type = Demangle(mangledTypeName);
    if (everAssigned)
        throw MissingReferenceException("the " + type + " has been destroyed but is still being accessed");
    throw MissingReferenceException("a reference to a " + type + " has not been assigned");
}

}  // namespace detail
}  // namespace engine
