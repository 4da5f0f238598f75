#pragma once
// Counts heap allocations by replacing the global operator new. Include it in exactly one
// source file of a benchmark program.
//
// Finding where they come from: bench::SetTracing(true) around the frames being counted makes
// every allocation record its call stack (up to kTraceSlots of them, into fixed storage so the
// tracing itself allocates nothing), and bench::PrintTraces() writes them to stderr and starts afresh as
// "binary(+offset)" lines for addr2line -Cfpie -e <binary>.
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> g_allocations{0};
inline long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

// Enough for every allocation of a badly pooled round; static, so recording never allocates.
inline constexpr int kTraceSlots = 8192;
inline constexpr int kTraceDepth = 24;
struct AllocationTrace {
    std::size_t size = 0;
    int depth = 0;
    void* frames[kTraceDepth];
};
inline AllocationTrace g_traces[kTraceSlots];
inline std::atomic<int> g_traceCount{0};
inline std::atomic<bool> g_tracing{false};
inline thread_local bool t_inTrace = false;

inline void SetTracing(bool on) {
    if (on) {
        // backtrace() loads its unwinder on first use, which allocates: do that outside.
        void* warm[2];
        backtrace(warm, 2);
    }
    g_tracing.store(on, std::memory_order_relaxed);
}
inline int TraceCount() { return g_traceCount.load(std::memory_order_relaxed); }
inline void ClearTraces() { g_traceCount.store(0, std::memory_order_relaxed); }

inline void RecordTrace(std::size_t size) {
    if (t_inTrace) return;
    t_inTrace = true;
    const int slot = g_traceCount.fetch_add(1, std::memory_order_relaxed);
    if (slot < kTraceSlots) {
        g_traces[slot].size = size;
        g_traces[slot].depth = backtrace(g_traces[slot].frames, kTraceDepth);
    }
    t_inTrace = false;
}

inline void PrintTraces() {
    const int count = TraceCount();
    std::fprintf(stderr, "%d traced allocation(s)\n", count);
    if (count > kTraceSlots) std::fprintf(stderr, "only the first %d kept\n", kTraceSlots);
    for (int i = 0; i < count && i < kTraceSlots; ++i) {
        std::fprintf(stderr, "--- allocation %d: %zu bytes\n", i, g_traces[i].size);
        std::fflush(stderr);
        backtrace_symbols_fd(g_traces[i].frames, g_traces[i].depth, 2);
    }
    ClearTraces();
}
}  // namespace bench

// Not inlined, so that the compiler does not pair a malloc it can see with a delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
    bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (bench::g_tracing.load(std::memory_order_relaxed)) bench::RecordTrace(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
