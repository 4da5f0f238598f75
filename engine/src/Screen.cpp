#include "engine/Screen.h"

#include <map>

#include "engine/Engine.h"

namespace engine::Screen {
namespace {
struct Listeners {
    std::map<int, ResizeListener> byId;
    int nextId = 1;
};
Listeners& listeners() {
    static Listeners l;
    return l;
}
}  // namespace

int Width() {
    Engine* e = Engine::TryCurrent();
    return e ? e->backend().ScreenWidth() : 0;
}

int Height() {
    Engine* e = Engine::TryCurrent();
    return e ? e->backend().ScreenHeight() : 0;
}

int AddResizeListener(ResizeListener listener) {
    Listeners& l = listeners();
    const int id = l.nextId++;
    l.byId.emplace(id, std::move(listener));
    return id;
}

void RemoveResizeListener(int id) { listeners().byId.erase(id); }

void NotifyResized(int width, int height) {
    // A listener may add or remove listeners: walk by id so neither invalidates the walk, and
    // skip those added during it.
    Listeners& l = listeners();
    const int end = l.nextId;
    for (auto it = l.byId.begin(); it != l.byId.end() && it->first < end;) {
        const int id = it->first;
        ResizeListener fn = it->second;
        fn(width, height);
        it = l.byId.upper_bound(id);
    }
}

}  // namespace engine::Screen
