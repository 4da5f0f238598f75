// Parse throughput of a generated 1 MB tag file against nlohmann-json reading the same content
// written as JSON, both building their whole tree and releasing it every iteration.
// The closing line gives the ratio of JSON time to tag file time for the same content
// (above 1: the tag file parser is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/TagFile.h"

namespace {

// One content model, written out in both formats.
struct Dir {
    std::string name;
    std::string attribute;  // empty: none
    std::vector<std::vector<std::string>> lines;  // name, then values
    std::vector<Dir> dirs;
};

// Nothing is escaped, so values must not contain a double quote or a backslash. The texts made by
// Group keep to this, and both writers rely on it.
std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

bool NeedsQuotes(const std::string& value) {
    // These characters would split a bare value or change its meaning. "Melon Mania 3" gets quotes
    // for its spaces, while com.vendor.melon3 and 3.25 are written bare.
    return value.empty() || value.find_first_of(" \t#/\"'([") != std::string::npos;
}

// Appends to out and calls itself for subdirectories one level deeper, at four spaces a level. A
// Reward block sits at depth 3 (Bench, Group, Level, Reward), so it is indented by twelve spaces.
void WriteTag(const Dir& dir, int depth, std::string& out) {
    const std::string indent(depth * 4, ' ');
    out += indent + dir.name + (dir.attribute.empty() ? "" : " " + dir.attribute) + "\n" + indent + "{\n";
    for (const auto& line : dir.lines) {
        out += indent + "    " + line[0];
        for (size_t i = 1; i < line.size(); ++i) {
            const std::string& v = line[i];
            // Values that open with a bracket are written as they stand, so (1.5, 3, -3) stays a
            // list despite its spaces instead of becoming a quoted string.
            const bool list = v.front() == '(' || v.front() == '[';
            out += " " + (!list && NeedsQuotes(v) ? Quoted(v) : v);
        }
        out += "\n";
    }
    for (const Dir& sub : dir.dirs) WriteTag(sub, depth + 1, out);
    out += indent + "}\n";
}

// Every value becomes a JSON string, including numbers and lists, and there is no indentation. The
// two texts thus hold the same content at different sizes.
void WriteJson(const Dir& dir, std::string& out) {
    out += "{\"name\":" + Quoted(dir.name) + ",\"attribute\":" + (dir.attribute.empty() ? "null" : Quoted(dir.attribute));
    out += ",\"lines\":[";
    for (size_t l = 0; l < dir.lines.size(); ++l) {
        // The comma goes before each element but the first, so no trailing comma is left, which
        // JSON would reject.
        out += l ? ",[" : "[";
        for (size_t i = 0; i < dir.lines[l].size(); ++i) {
            if (i) out += ",";
            out += Quoted(dir.lines[l][i]);
        }
        out += "]";
    }
    out += "],\"dirs\":[";
    for (size_t d = 0; d < dir.dirs.size(); ++d) {
        if (d) out += ",";
        WriteJson(dir.dirs[d], out);
    }
    out += "]}";
}

// Everything derives from i, so each run builds the same corpus. For i = 5 there is no attribute,
// speed is 5.25, enabled is YES and offset is (1.5, 5, -3); multiples of 3 carry the attribute
// hard.
Dir Group(int i) {
    const std::string n = std::to_string(i);
    Dir group{"Group" + n, i % 3 ? "" : "hard", {}, {}};
    group.lines = {
        {"title", "Group " + n + " title, with spaces"},
        {"APP", "Melon Mania " + n, "com.vendor.melon" + n, std::to_string(i % 97)},
        {"speed", std::to_string(i % 50) + ".25"},
        {"enabled", i % 2 ? "YES" : "no"},
        {"offset", "(1.5, " + std::to_string(i % 7) + ", -3)"},
        {"tint", "[255 128 " + std::to_string(i % 256) + " 255]"},
        {"MB_TEXT_" + n, "Quoted text # with hash and // slashes, number " + n},
    };
    Dir level{"Level", "", {{"name", "Nested level " + n}, {"size", "[10 20]"}, {"count", std::to_string(i)}}, {}};
    level.dirs.push_back(Dir{"Reward", "gold", {{"amount", std::to_string(i * 10)}, {"label", "Gold coins x" + n}}, {}});
    group.dirs.push_back(std::move(level));
    return group;
}

struct Corpus {
    std::string tag;
    std::string json;
    size_t groups = 0;
};

// Built on the first call and shared after that. Both benchmarks call it before their timed loop,
// so generation is not part of either figure.
const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        constexpr size_t kTarget = 1 << 20;
        Dir root{"Bench", "main", {{"version", "3"}, {"comment", "generated for the parse benchmark"}}, {}};
        Corpus c;
        std::string text;
        // The text starts empty, so at least one step of 256 groups is made. Step i adds groups i
        // * 256 to i * 256 + 255, which keeps the numbering continuous.
        for (int i = 0; text.size() < kTarget; ++i) {
            // Grow in steps and re-measure; writing is cheap next to a 1 MB target.
            for (int k = 0; k < 256; ++k) root.dirs.push_back(Group(i * 256 + k));
            // WriteTag only appends, so without the clear each pass would add another copy of the
            // whole tree to the last one.
            text.clear();
            WriteTag(root, 0, text);
        }
        c.tag = std::move(text);
        // Only the tag text is grown to the 1,048,576 byte target; the JSON takes whatever size
        // the same tree needs.
        WriteJson(root, c.json);
        c.groups = root.dirs.size();
        return c;
    }();
    return corpus;
}

void BM_TagFileParse(benchmark::State& state) {
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        Zv::TagFile file;
        const int status = file.LoadFromData(corpus.tag);
        // Comparing the group count as well as the status keeps a parse that stopped early from
        // being timed as a fast one.
        if (status != 0 || file.m_root.m_dirs.size() != corpus.groups) {
            state.SkipWithError("the generated tag file did not parse");
            break;
        }
        benchmark::DoNotOptimize(file.m_root.m_dirs.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.tag.size()));
    state.counters["bytes"] = static_cast<double>(corpus.tag.size());
}
BENCHMARK(BM_TagFileParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannJsonParse(benchmark::State& state) {
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        const nlohmann::json json = nlohmann::json::parse(corpus.json);
        if (json["dirs"].size() != corpus.groups) {
            state.SkipWithError("the generated JSON did not parse");
            break;
        }
        benchmark::DoNotOptimize(&json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.json.size()));
    state.counters["bytes"] = static_cast<double>(corpus.json.size());
}
BENCHMARK(BM_NlohmannJsonParse)->Unit(benchmark::kMillisecond);

// Console output plus the ratio of the two per-iteration times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The base class prints its usual rows first. Aggregate rows, failed runs and runs without
    // iterations are then passed over, so only real timings reach the ratio.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            // The accumulated time covers all iterations of a run, and the two benchmarks may run
            // different numbers of them, so it must be divided before they can be compared.
            const double perIteration = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            // Slot 0 is the tag file and slot 1 anything else, which works while this program
            // holds just these two benchmarks. A repeated run overwrites the earlier value.
            seconds_[name.find("TagFile") != std::string::npos ? 0 : 1] = perIteration;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // A slot is still zero if its benchmark was filtered out or failed; the summary is then
        // left out rather than dividing by zero.
        if (seconds_[0] <= 0 || seconds_[1] <= 0) return;
        const Corpus& c = TheCorpus();
        std::printf("tag file: %zu bytes, %.1f MB/s; json: %zu bytes, %.1f MB/s\n", c.tag.size(),
                    c.tag.size() / seconds_[0] / 1e6, c.json.size(), c.json.size() / seconds_[1] / 1e6);
        // With 12 ms for JSON and 4 ms for the tag file this prints 3.00.
        std::printf("same-content speed ratio (json time / tag file time): %.2f\n", seconds_[1] / seconds_[0]);
    }

private:
    double seconds_[2] = {0, 0};
};

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that the custom reporter can be passed to the
// run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
