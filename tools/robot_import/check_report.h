// robot-import check's report: the findings of both checks, by kind, each kind with a tag that
// stays the same whatever the wording, printed as compilers print warnings:
// "head.obj:12: problem: a face with 4 corners: ... [face-corners]".
#pragma once

#include <map>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Lines shown of each kind of finding; the others are counted.
constexpr int shownPerKind = 5;

// ---------------------------------------------------------------------------------------------
// Findings
// ---------------------------------------------------------------------------------------------

// One finding: a problem (the viewer will not show the file as it is meant, or will not run)
// or a note (worth knowing, with no effect on what this viewer shows).
struct Finding {
    std::string file;
    long line = 0; // 0 for the file as a whole
    std::string text;
};

struct FindingKind {
    bool problem = true;
    std::vector<Finding> shown;
    long more = 0; // findings of this kind beyond those shown
};

// The findings, by kind. Each kind has a tag, printed at the end of each of its findings in
// brackets (as compilers print the name of a warning), that stays the same whatever the
// wording: "head.obj:12: problem: a face with 4 corners: ... [face-corners]".
class Report {
  public:
    // Adds a finding of the kind `tag`: a problem when `problem` is true, else a note.
    void add(const std::string &tag, bool problem, const std::string &file, long line,
             const std::string &text);
    void problem(const std::string &tag, const std::string &file, long line,
                 const std::string &text) {
        add(tag, true, file, line, text);
    }
    void note(const std::string &tag, const std::string &file, long line, const std::string &text) {
        add(tag, false, file, line, text);
    }

    // Prints the findings so far, each kind in the order of the first line it was found on
    // (findings about the whole file last), and forgets them (the counts stay).
    void printAndForget();
    long problems() const { return problems_; }
    long notes() const { return notes_; }

  private:
    std::vector<std::string> order_;
    std::map<std::string, FindingKind> kinds_;
    long problems_ = 0, notes_ = 0;
};
