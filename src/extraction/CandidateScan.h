#pragma once
// The lines on which each search text of a run stands, found for all of them in one scan.
//
// Every rule of a run filters the lines it looks at by a few texts (LineFilter, ScanText.h).
// Searching the text once per filter costs a whole sweep of a large program for each of up to 50
// items; instead the texts that every rule of the run can filter on are looked for together, in
// one pass of a multi-literal matcher (Vectorscan), and each text's lines are listed. A filter
// whose texts are all listed then steps from listed line to listed line.
//
// A rule can often be filtered in several ways (by its start text, or by its line-contains
// text...); a sample of the text tells how often each text occurs, and for each rule only the
// texts of its rarest way are listed. Only texts that stand on few lines are listed, so the
// lists stay small beside the text: the rarest are listed until a budget of list entries is
// used up. A text left out (too frequent, holding an LF, or every text when
// the matcher is not usable) is searched by its filter itself, as before. Either way a filter
// gives the same lines, so the passes' results do not depend on what was listed.
//
// A run over a large file lists the lines while the file is read (StreamedIndex): helper threads
// scan each part of a few MB as soon as the reader has it, while it is still in the cache, so
// reading and listing take about the time of the read. The reader leaves CRs out as it reads, so
// the parts scanned are the text the passes see. The lists are used only when that text is
// exactly the bytes listed (anything changed afterwards shifts the offsets); otherwise the text
// is scanned once more after reading (CandidateIndex).

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>

#include "files/FileCheck.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qurlex {

// The texts one filter searches for: the lines it passes are those holding one of them.
using NeedleGroup = std::vector<QByteArray>;
// The filters one rule can use, any one of them enough.
using NeedleChoice = std::vector<NeedleGroup>;

class CandidateIndex {
public:
    // Scans text once for the texts of each rule's rarest filter, as far as they stand on few
    // enough lines (duplicates and empty texts are ignored). The text must stay valid and
    // unchanged while this index is used.
    // With check_utf8 it also tells, from the same pass over the text, whether the text is
    // valid UTF-8 (valid_utf8).
    CandidateIndex(QByteArrayView text, const std::vector<NeedleChoice>& rules, bool check_utf8 = false);

    // The starts of the lines holding `needle`, ascending, each line once; nullptr when the
    // needle is not listed.
    const std::vector<qsizetype>* lines_of(QByteArrayView needle) const;
    // How many listed lines there are, over all needles (what the lists hold).
    qsizetype listed_lines() const { return listed_; }
    // How many needles are listed.
    qsizetype listed_needles() const { return qsizetype(lists_.size()); }
    // Whether the text is valid UTF-8, when it was asked and the scan went through the whole
    // text; nullopt otherwise.
    std::optional<bool> valid_utf8() const { return valid_utf8_; }

private:
    friend class StreamedIndex;
    CandidateIndex() = default;
    // Keeps lines[i] as the list of chosen[i] (ascending afterwards; lines is taken apart).
    void take_lists(const std::vector<QByteArray>& chosen, std::vector<std::vector<qsizetype>>& lines);

    struct Hash {
        size_t operator()(const QByteArray& key) const { return qHash(QByteArrayView(key)); }
    };
    std::unordered_map<QByteArray, std::vector<qsizetype>, Hash> lists_;
    qsizetype listed_ = 0;
    std::optional<bool> valid_utf8_;
};

// The same lists made while a file is read: each piece is scanned by helper threads while it is
// still in the cache, so the read and the scan take about the time of the read. Given to
// read_input_file (through assign_nc_file) as its watcher. The texts are chosen from a sample of
// the first megabytes, so the lists may differ from CandidateIndex's; the lines a filter gives
// do not.
class StreamedIndex : public ReadWatcher {
public:
    // For the texts of `rules` in a file of about `size` bytes.
    StreamedIndex(std::vector<NeedleChoice> rules, qsizetype size);
    ~StreamedIndex() override;
    StreamedIndex(const StreamedIndex&) = delete;
    StreamedIndex& operator=(const StreamedIndex&) = delete;

    void read_so_far(const char* data, qsizetype read) override;
    void bytes_move() override;

    // The index of `text`, as CandidateIndex(text, rules, true) would list it (encoding
    // included), when text is exactly the bytes listed as they were read (the same place and
    // size: nothing was removed or added afterwards) for the same rules, and the lists were kept;
    // nullptr otherwise, and after the lists were given once.
    std::shared_ptr<const CandidateIndex> index_for(QByteArrayView text, const std::vector<NeedleChoice>& rules);

private:
    struct State;
    std::unique_ptr<State> d_;
};

// When a run lists its candidate lines with one scan. Building the matcher costs a few
// milliseconds, more than a small text takes to search filter by filter, so by default only a
// large text is listed. The tests run both ways on small texts, the benchmarks time both.
enum class CandidateScan { large_texts, always, never };
CandidateScan candidate_scan();
void set_candidate_scan(CandidateScan when);
// Whether a text of `size` bytes is listed.
bool candidate_scan_for(qsizetype size);
// How many threads share a pass's work over a text of `size` bytes: one for each 16 MB, up to
// four and the machine's cores. With CandidateScan::always four on any text, so the tests take
// the shared paths on small texts too; with never, one.
int parallel_parts(qsizetype size);
// Runs work(0) to work(parts - 1) at once, each but the first in a thread of its own (in this
// thread when no thread can be had), and waits for all of them; then throws again the first
// exception one of them threw.
void run_in_parts(int parts, const std::function<void(int)>& work);

}  // namespace qurlex
