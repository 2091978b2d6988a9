// robot-import check's report: the findings of both checks, by kind, each kind with a tag that
// stays the same whatever the wording, printed as compilers print warnings:
// "head.obj:12: problem: a face with 4 corners: ... [face-corners]".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "check/kinds.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Lines shown of each kind of finding; the others are counted.
constexpr int shownPerKind = 5;

// ---------------------------------------------------------------------------------------------
// Findings
// ---------------------------------------------------------------------------------------------

// One finding of a kind: where it is, and its words.
struct Finding {
    std::string file;
    long line = 0; // 0 for the file as a whole
    std::string text;
};

// The findings of one kind so far.
struct KindFindings {
    std::vector<Finding> shown;
    long more = 0; // findings of this kind beyond those shown
};

// The findings, by kind (kinds.h), each printed with its kind's label, problem or note,
// and its kind's tag: "head.obj:12: problem: a face with 4 corners: ... [face-corners]".
class Report {
  public:
    // Adds a finding of `kind` in `file` at `line` (0 for the file as a whole), its words
    // filled with `particulars`.
    void add(FindingKind kind, const std::string &file, long line,
             const std::vector<std::string> &particulars = {});

    // Prints the findings so far, each kind in the order of the first line it was found on
    // (findings about the whole file last), and forgets them (the count stays).
    void printAndForget();
    long problems() const { return problems_; }

  private:
    std::vector<FindingKind> order_;
    std::map<FindingKind, KindFindings> kinds_;
    long problems_ = 0;
};
