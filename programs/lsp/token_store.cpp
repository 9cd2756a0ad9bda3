// SPDX-License-Identifier: MIT
// Scanning a document's bytes a line at a time, whole, and again after an
// edit from the line where the edit starts; the tokens kept as codes,
// lengths and bases.
#include "lsp/token_store.h"

#include <algorithm>
#include <stdexcept>

#include "lsp/headroom.h"

namespace formulalex::lsp {

namespace {

constexpr std::uint8_t kUnknown = 0xFF;

}  // namespace

void TokenStore::Run::Add(std::size_t length, int code) {
    codes.push_back(static_cast<std::uint8_t>(code));
    if (length >= kEscaped) {
        long_lengths.push_back(
            {static_cast<std::uint32_t>(lengths.size()), static_cast<std::uint32_t>(length)});
        lengths.push_back(kEscaped);
    } else {
        lengths.push_back(static_cast<std::uint8_t>(length));
    }
}

void TokenStore::ScanAll(const std::string &bytes, const LineIndex &lines, common::Scanner &scanner,
                         common::Encoding encoding) {
    encoding_ = encoding;
    if (bytes.size() > UINT32_MAX) throw std::length_error("document too large");
    states_.assign(lines.Count(), kUnknown);
    states_[0] = FORMULALEX_INITIAL;
    states_.shrink_to_fit();
    size_ = bytes.size();
    Run run;
    ScanFrom(bytes, lines, 0, bytes.size(), scanner, run);
    // The run grew by doubling: the store keeps only what it holds.
    codes_ = std::move(run.codes), lengths_ = std::move(run.lengths),
    long_lengths_ = std::move(run.long_lengths);
    codes_.shrink_to_fit(), lengths_.shrink_to_fit(), long_lengths_.shrink_to_fit();
    bases_.clear();
    RebaseAfter(0);
    last_scanned_ = bytes.size();
}

std::size_t TokenStore::LongIndex(std::size_t i) const {
    return static_cast<std::size_t>(
        std::lower_bound(long_lengths_.begin(), long_lengths_.end(), i,
                         [](const LongLength &l, std::size_t index) { return l.index < index; }) -
        long_lengths_.begin());
}

void TokenStore::RebaseAfter(std::size_t block) {
    const std::size_t blocks = (Count() + kBlock - 1) / kBlock;
    ReserveWithHeadroom(bases_, blocks);
    bases_.resize(blocks);
    if (blocks == 0) return;
    bases_[0] = 0;
    // The base of the block itself is counted again too: a block that the
    // edit has just made (tokens added at the end) has none yet.  The
    // tokens of the block before it are unchanged, so that one holds.
    const std::size_t first_block = std::max<std::size_t>(block, 1);
    std::size_t l = LongIndex((first_block - 1) * kBlock);
    for (std::size_t b = first_block; b < blocks; ++b) {
        // The plain sum of the block's length bytes, then what the long
        // lengths add beyond the byte that stands for them.
        const std::size_t first = (b - 1) * kBlock, last = b * kBlock;
        std::uint32_t sum = 0;
        for (std::size_t i = first; i < last; ++i) sum += lengths_[i];
        for (; l < long_lengths_.size() && long_lengths_[l].index < last; ++l)
            sum += long_lengths_[l].length - kEscaped;
        bases_[b] = bases_[b - 1] + sum;
    }
}

TokenStore::Cursor TokenStore::From(std::size_t i) const {
    if (i >= Count()) return end();
    const std::size_t first = i / kBlock * kBlock;
    Cursor c(this, first, bases_[i / kBlock], LongIndex(first));
    while (c.index_ < i) ++c;
    return c;
}

TokenStore::Cursor TokenStore::CursorAt(std::size_t offset) const {
    if (Count() == 0) return end();
    const std::size_t block =
        static_cast<std::size_t>(std::upper_bound(bases_.begin(), bases_.end(), offset) -
                                 bases_.begin()) -
        1;
    Cursor c = From(block * kBlock);
    for (Cursor next = c; (++next).index_ < Count() && next.offset_ <= offset;) c = next;
    return c;
}

std::size_t TokenStore::ScanFrom(const std::string &bytes, const LineIndex &lines, std::size_t line,
                                 std::size_t settled, common::Scanner &scanner, Run &run) {
    std::string failure;
    const auto add = [&run](const common::Token &t) { run.Add(t.length, t.code); };
    // The next line of the index that begins after a line feed.
    const auto next_line = [&](std::size_t l) {
        for (++l; l < lines.Count() && bytes[lines.ByteStart(l) - 1] != '\n'; ++l) {
        }
        return l;
    };
    // A line at a time, with its line feed: the library says where each
    // line leaves the scan, which is where the next one starts.  Only the
    // document's first line is a whole text (a byte-order mark there is
    // one); every later line continues the text before it.
    while (lines.ByteStart(line) < bytes.size()) {
        const std::size_t start = lines.ByteStart(line), next = next_line(line);
        const bool last = next == lines.Count();
        const std::size_t end = last ? bytes.size() : lines.ByteStart(next);
        int condition = FORMULALEX_INITIAL;
        common::ScanShape shape;
        shape.whole = line == 0;
        shape.end_condition = &condition;
        shape.encoding = encoding_;
        if (!scanner.Scan(std::string_view(bytes).substr(start, end - start), states_[line], add,
                          failure, shape))
            throw std::runtime_error("scan failed: " + failure);
        if (last) break;
        const auto state = static_cast<std::uint8_t>(condition);
        if (end > settled && states_[next] == state) return end;
        states_[next] = state;
        line = next;
    }
    return bytes.size();
}

void TokenStore::Update(const std::string &bytes, const LineIndex &lines, std::size_t from,
                        std::size_t removed, std::size_t added, common::Scanner &scanner) {
    if (bytes.size() > UINT32_MAX) throw std::length_error("document too large");
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(added) - static_cast<std::ptrdiff_t>(removed);
    // The conditions: those of the lines that began after `from` in the
    // bytes removed go, those of the lines after it in the bytes added come
    // unknown; the lines before, and after the edit, are the same lines.
    const std::size_t first = lines.LineOfByte(from) + 1;
    std::size_t found = first;
    while (found < lines.Count() && lines.ByteStart(found) <= from + added) ++found;
    // As many lines went as the index lost, besides those it found.
    const std::size_t kept = lines.Count() - (found - first);
    const std::size_t gone = states_.size() > kept ? states_.size() - kept : 0;
    const std::vector<std::uint8_t> unknown(found - first, kUnknown);
    const std::size_t at = std::min(first, states_.size());
    Splice(states_, at, std::min(at + gone, states_.size()), unknown.begin(), unknown.end());
    states_.resize(lines.Count(), kUnknown);
    // The scan starts again at the line after a line feed that holds `from`.
    std::size_t line = first - 1;
    while (line > 0 && bytes[lines.ByteStart(line) - 1] != '\n') --line;

    // The tokens from the edited line's start to where the scan settles
    // replace those that were there.
    const std::size_t start = lines.ByteStart(line);
    Run run;
    const std::size_t stop = ScanFrom(bytes, lines, line, from + added, scanner, run);
    const std::size_t old_stop =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(stop) - delta);
    // The first token at or after an offset of the text before the edit.
    const auto first_from = [this](std::size_t offset) {
        const Cursor c = CursorAt(offset);
        return c.Index() < Count() && c.Offset() < offset ? c.Index() + 1 : c.Index();
    };
    const std::size_t i = first_from(start),
                      j = stop == bytes.size() ? Count() : first_from(old_stop);
    const std::size_t low = LongIndex(i), high = LongIndex(j);
    const std::ptrdiff_t moved =
        static_cast<std::ptrdiff_t>(run.codes.size()) - static_cast<std::ptrdiff_t>(j - i);
    for (std::size_t l = high; l < long_lengths_.size(); ++l)
        long_lengths_[l].index = static_cast<std::uint32_t>(long_lengths_[l].index + moved);
    for (LongLength &l : run.long_lengths) l.index = static_cast<std::uint32_t>(l.index + i);
    Splice(long_lengths_, low, high, run.long_lengths.begin(), run.long_lengths.end());
    Splice(codes_, i, j, run.codes.begin(), run.codes.end());
    Splice(lengths_, i, j, run.lengths.begin(), run.lengths.end());
    size_ = bytes.size();
    RebaseAfter(i / kBlock);
    last_scanned_ = stop - start;
}

}  // namespace formulalex::lsp
