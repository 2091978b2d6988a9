// robot-import check's report: findings gathered by kind, printed in the order of the lines
// they were found on.
#include "check/report.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "messages.h" // counted

// Keeps the kinds in the order they were first added, which printAndForget's stable sort keeps for
// kinds with equal first lines. Of each kind only the first shownPerKind findings are worded and
// kept; the rest are only counted in more.
void Report::add(FindingKind kind, const std::string &file, long line,
                 const std::vector<std::string> &particulars) {
    auto found = kinds_.find(kind);
    if (found == kinds_.end()) {
        order_.push_back(kind);
        found = kinds_.emplace(kind, KindFindings{}).first;
    }
    KindFindings &k = found->second;
    if (static_cast<int>(k.shown.size()) < shownPerKind) {
        k.shown.push_back({file, line, wordsOf(kind, particulars)});
    } else {
        k.more++;
    }
    // Every problem finding is counted, shown or not, and the count outlives printAndForget.
    if (entryOf(kind).severity == Severity::problem) {
        problems_++;
    }
}

void Report::printAndForget() {
    const auto firstLine = [this](FindingKind kind) {
        const long line = kinds_[kind].shown.front().line;
        return line > 0 ? line : LONG_MAX;
    };
    std::stable_sort(order_.begin(), order_.end(),
                     [&](FindingKind a, FindingKind b) { return firstLine(a) < firstLine(b); });
    for (const FindingKind kind : order_) {
        const KindFindings &k = kinds_[kind];
        const char *tag = entryOf(kind).tag;
        const char *label = entryOf(kind).severity == Severity::problem ? "problem" : "note";
        for (const Finding &f : k.shown) {
            if (f.line > 0) {
                std::printf("%s:%ld: %s: %s [%s]\n", f.file.c_str(), f.line, label, f.text.c_str(),
                            tag);
            } else {
                std::printf("%s: %s: %s [%s]\n", f.file.c_str(), label, f.text.c_str(), tag);
            }
        }
        // The unshown findings of a kind are counted once, after the shown ones, under the file of
        // the last shown one.
        if (k.more > 0) {
            std::printf("%s: %s: ... and %s like the above [%s]\n", k.shown.back().file.c_str(),
                        label, counted(k.more, "more line", "more lines").c_str(), tag);
        }
    }
    // Clearing both lets add start a new first-seen order; problems_ is kept.
    order_.clear();
    kinds_.clear();
}
