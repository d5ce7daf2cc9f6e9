// Opening documents and typing into them, next to the toolkit's own
// setPlainText of the same text.

#include "MainUnit.h"
#include "platform/Memo.h"
#include "platform/Win1251.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace {

// Russian prose with some Latin, digits and punctuation, CR LF lines.
std::string documentOfSize(size_t bytes)
{
    const std::string line =
        "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
        "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, 2026 text.\r\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    text.resize(bytes);
    return text;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString fileOfSize(size_t bytes)
{
    static std::map<size_t, QString> made;
    auto& name = made[bytes];
    if (name.isEmpty()) {
        name = folder().filePath(QStringLiteral("doc-%1.txt").arg(bytes));
        std::ofstream(name.toStdString(), std::ios::binary) << documentOfSize(bytes);
    }
    return name;
}

// Times the toolkit widget given text already in Unicode: the floor under
// opening a document.
void timeSetPlainText(benchmark::State& state, const QString& text)
{
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap); // as the editor starts
    edit.show();
    for (auto _ : state) {
        edit.setPlainText(text);
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Times one typed character through the whole window: key-down, key-press,
// the change and caret handlers and the status bar.
void timeTyping(benchmark::State& state, TMainForm& form)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    for (auto _ : state) {
        QApplication::sendEvent(form.Edit, &press);
        QApplication::sendEvent(form.Edit, &release);
    }
    form.Edit->SetModified(false); // no save prompt at the end
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void OpenDocument(benchmark::State& state)
{
    const QString name = fileOfSize(size_t(state.range(0)));
    platform::Memo memo;
    for (auto _ : state) {
        memo.Lines().LoadFromFile(name);
        state.PauseTiming();
        memo.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void SetPlainTextBaseline(benchmark::State& state)
{
    timeSetPlainText(state, platform::Win1251::toUnicode(documentOfSize(size_t(state.range(0)))));
}

// Typing in the middle of an empty and of a 50 MB document.
void TypeKey(benchmark::State& state)
{
    TMainForm form;
    form.show();
    if (state.range(0) > 0)
        form.Edit->Lines().LoadFromFile(fileOfSize(size_t(state.range(0))));
    form.Edit->SetSelStart(int(state.range(0) / 2));
    timeTyping(state, form);
}

// A whole-text conversion through the window's command, Windows To DOS and
// back by turns, so that each pass really changes the text.
void ConvertDocument(benchmark::State& state)
{
    TMainForm form;
    form.Edit->Lines().LoadFromFile(fileOfSize(size_t(state.range(0))));
    bool toDos = true;
    for (auto _ : state) {
        (toDos ? form.ToDosItem : form.ToWinItem)->trigger();
        toDos = !toDos;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void TransliterateDocument(benchmark::State& state)
{
    TMainForm form;
    for (auto _ : state) {
        state.PauseTiming();
        form.Edit->Lines().LoadFromFile(fileOfSize(size_t(state.range(0))));
        state.ResumeTiming();
        form.ToLatinItem->trigger();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A document of one line: every byte value but CR and LF, over and over.
QString lineFileOfSize(size_t bytes)
{
    static std::map<size_t, QString> made;
    auto& name = made[bytes];
    if (name.isEmpty()) {
        std::string line;
        line.reserve(bytes + 256);
        while (line.size() < bytes)
            for (int b = 0; b < 256; ++b)
                if (b != '\r' && b != '\n')
                    line.push_back(char(b));
        line.resize(bytes);
        name = folder().filePath(QStringLiteral("line-%1.txt").arg(bytes));
        std::ofstream(name.toStdString(), std::ios::binary) << line;
    }
    return name;
}

// The toolkit lays a line out as a whole, so a very long one is slow to
// open and to edit: these show how slow, beside the toolkit's own floor.
void OpenLongLine(benchmark::State& state)
{
    const QString name = lineFileOfSize(size_t(state.range(0)));
    TMainForm form;
    form.show();
    for (auto _ : state) {
        form.Edit->Lines().LoadFromFile(name);
        state.PauseTiming();
        form.Edit->Clear();
        state.ResumeTiming();
    }
    form.Edit->SetModified(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void SetPlainTextLongLineBaseline(benchmark::State& state)
{
    std::ifstream in(lineFileOfSize(size_t(state.range(0))).toStdString(), std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    timeSetPlainText(state, platform::Win1251::toUnicode(line));
}

// One character typed at the end of the long line, through the window.
void TypeIntoLongLine(benchmark::State& state)
{
    TMainForm form;
    form.show();
    form.Edit->Lines().LoadFromFile(lineFileOfSize(size_t(state.range(0))));
    form.Edit->SetSelStart(int(state.range(0)));
    timeTyping(state, form);
}

constexpr int64_t kOneMB = 1 << 20;
constexpr int64_t kTenMB = 10 * kOneMB;
constexpr int64_t kFiftyMB = 50 * kOneMB;

} // namespace

BENCHMARK(OpenDocument)->Arg(kOneMB)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SetPlainTextBaseline)->Arg(kOneMB)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertDocument)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TransliterateDocument)->Arg(kFiftyMB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TypeKey)->Arg(0)->Arg(kFiftyMB)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenLongLine)->Arg(kOneMB)->Arg(kTenMB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SetPlainTextLongLineBaseline)->Arg(kOneMB)->Arg(kTenMB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TypeIntoLongLine)->Arg(kOneMB)->Arg(kTenMB)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
