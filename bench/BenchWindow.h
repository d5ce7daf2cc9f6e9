#pragma once
// What the benchmarks that drive the main window share: the window shown as
// a user has it, reading a file's bytes, and the floors of whole-text work
// (reading every byte, writing a whole text into fresh pages).

#include "BenchDocuments.h"
#include "MainUnit.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace bench {

inline std::string fileBytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The main window at a desktop size with its editor focused, as a user
// has it.
class ShownWindow {
public:
    ShownWindow()
    {
        form.resize(800, 600);
        form.show();
        form.activateWindow();
        form.Edit->setFocus();
        settle();
    }
    ~ShownWindow() { form.Edit->SetModified(false); } // no save prompt

    // As a file dropped on the window opens: with its name, so that the
    // window keeps its journal of edits as it does for any file.
    void Open(const QString& path)
    {
        form.Edit->SetModified(false);
        form.WMDropFiles({path});
        settle();
    }
    void PutCaret(size_t pos)
    {
        form.Edit->SetSelStart(int(pos));
        settle();
    }
    // A key as the window gets it, then the update it asked for.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form.Edit, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    void Type(char c)
    {
        QTest::keyClick(form.Edit, c);
        QApplication::processEvents();
    }
    // Reports an error unless the caret left `before`.
    bool MovedSince(benchmark::State& state, int before) const
    {
        if (form.Edit->SelStart() != before)
            return true;
        state.SkipWithError("the key left the caret where it was");
        return false;
    }
    // Reports an error unless the caret moved on by one typed character
    // from `before`.
    bool TypedSince(benchmark::State& state, int before) const
    {
        if (form.Edit->SelStart() == before + 1)
            return true;
        state.SkipWithError("the key typed nothing");
        return false;
    }

    TMainForm form;
    PaintCounter paints{*form.Edit};
};

// memchr over the same bytes for a byte that is not there: what any search
// that reads every byte costs at the least.
inline void ScanFloor(benchmark::State& state, const QString& path)
{
    const size_t size = size_t(fileSize(path));
    std::vector<char> text(size);
    readFileInto(path, text.data(), size);
    for (auto _ : state) {
        const void* found = nullptr;
        timeIteration(state, [&] { found = std::memchr(text.data(), '\x01', text.size()); });
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// What `wc -l` does: the file read through one small buffer, its line ends
// counted; no memory the size of the file.
inline void LineCountFloor(benchmark::State& state, const QString& path)
{
    std::vector<char> buffer(128 * 1024);
    size_t lineEnds = 0;
    for (auto _ : state) {
        timeIteration(state, [&] {
            const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
            lineEnds = 0;
            ssize_t n = 0;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
                lineEnds += countLineEnds(buffer.data(), size_t(n));
            ::close(fd);
        });
    }
    state.counters["line_ends"] = double(lineEnds);
}

// The text copied into fresh pages: memcpy plus what faulting the pages
// in costs on this machine, which every whole-text copy into new memory
// pays.
inline void CopyToFreshPagesFloor(benchmark::State& state, const QString& path)
{
    const std::string text = fileBytes(path);
    for (auto _ : state) {
        std::unique_ptr<FreshPages> pages;
        timeIteration(state, [&] {
            pages = std::make_unique<FreshPages>(text.size());
            std::memcpy(pages->Data(), text.data(), text.size());
        });
        benchmark::DoNotOptimize(pages->Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace bench
