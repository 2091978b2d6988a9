// robot-import check's report: findings gathered by kind, printed in the order of the lines
// they were found on.
#include "check_report.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "robot_import.h" // counted

// Keeps the first five findings of a kind (shownPerKind) and only counts the rest, so a kind found
// on seven lines stores five and has more = 2; order_ records each tag once, in the order it was
// first added.
void Report::add(const std::string &tag, bool problem, const std::string &file, long line,
                 const std::string &text) {
    auto found = kinds_.find(tag);
    if (found == kinds_.end()) {
        order_.push_back(tag);
        found = kinds_.emplace(tag, FindingKind{}).first;
        // A kind's label is fixed by its first finding, but the problems_ and notes_ totals below
        // follow each call's own `problem`.
        found->second.problem = problem;
    }
    FindingKind &k = found->second;
    if (static_cast<int>(k.shown.size()) < shownPerKind) {
        k.shown.push_back({file, line, text});
    } else {
        k.more++;
    }
    (problem ? problems_ : notes_)++;
}

void Report::printAndForget() {
    const auto firstLine = [this](const std::string &tag) {
        const long line = kinds_[tag].shown.front().line;
        return line > 0 ? line : LONG_MAX;
    };
    // The sort is stable, so kinds first found on the same line stay in the order they were added.
    std::stable_sort(order_.begin(), order_.end(), [&](const std::string &a, const std::string &b) {
        return firstLine(a) < firstLine(b);
    });
    for (const std::string &tag : order_) {
        const FindingKind &k = kinds_[tag];
        const char *label = k.problem ? "problem" : "note";
        for (const Finding &f : k.shown) {
            if (f.line > 0) {
                std::printf("%s:%ld: %s: %s [%s]\n", f.file.c_str(), f.line, label, f.text.c_str(),
                            tag.c_str());
            } else {
                std::printf("%s: %s: %s [%s]\n", f.file.c_str(), label, f.text.c_str(),
                            tag.c_str());
            }
        }
        if (k.more > 0) {
            // The summary line names the file of the last shown finding.
            std::printf("%s: %s: ... and %s like the above [%s]\n", k.shown.back().file.c_str(),
                        label, counted(k.more, "more line", "more lines").c_str(), tag.c_str());
        }
    }
    // Only the findings are dropped; problems() and notes() keep their totals across calls.
    order_.clear();
    kinds_.clear();
}
