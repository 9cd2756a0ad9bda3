// SPDX-License-Identifier: MIT
// The old external-lexer entry point Lex against a real editor component:
// the GTK Scintilla widget that SciTE ships as a shared library.  The
// program loads the widget's library with its symbols global, so that Lex
// finds scintilla_send_message in the process as it would inside an editor,
// hands Lex the widget as window, and reads the styles back with
// SCI_GETSTYLEAT.  Needs a display (run under with_xvfb.sh).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "formulalex.h"
#include "support/expected_styles.h"

namespace {

// Messages of the widget used here.
constexpr unsigned int SCI_GETLENGTH = 2006;
constexpr unsigned int SCI_GETSTYLEAT = 2010;
constexpr unsigned int SCI_SETTEXT = 2181;
constexpr unsigned int SCI_ADDTEXT = 2001;
constexpr unsigned int SCI_CLEARALL = 2004;
constexpr unsigned int SCI_CLEARDOCUMENTSTYLE = 2005;

using SendMessage = std::intptr_t (*)(void *, unsigned int, std::uintptr_t, std::intptr_t);

// Keyword lists in the old protocol's form: upper case, single spaces.
char kWords0[] = "MA EMA REF HHV LLV CLOSE HIGH LOW C H L";
char kWords1[] = "STICKLINE PLOTLINE";

class Widget {
public:
    Widget() {
        // The widget's library needs GTK; both go into the global scope.
        gtk_ = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_GLOBAL);
        scintilla_ = dlopen(FORMULALEX_SCINTILLA_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (gtk_ == nullptr || scintilla_ == nullptr) {
            error_ = std::string("cannot load the widget: ") + dlerror();
            return;
        }
        auto gtk_init = reinterpret_cast<void (*)(int *, char ***)>(dlsym(gtk_, "gtk_init_check"));
        auto scintilla_new = reinterpret_cast<void *(*)()>(dlsym(scintilla_, "scintilla_new"));
        send_ = reinterpret_cast<SendMessage>(dlsym(scintilla_, "scintilla_send_message"));
        if (gtk_init == nullptr || scintilla_new == nullptr || send_ == nullptr) {
            error_ = "the widget's library lacks its entry points";
            return;
        }
        gtk_init(nullptr, nullptr);
        widget_ = scintilla_new();
        if (widget_ == nullptr) error_ = "scintilla_new failed (no display?)";
    }

    const std::string &error() const { return error_; }
    void *window() const { return widget_; }
    std::intptr_t Send(unsigned int message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
        return send_(widget_, message, wparam, lparam);
    }

    void Load(const std::string &text) {
        Send(SCI_SETTEXT, 0, reinterpret_cast<std::intptr_t>(text.c_str()));
        Send(SCI_CLEARDOCUMENTSTYLE);
    }
    void LoadBytes(const std::string &bytes) {  // may hold NULs
        Send(SCI_CLEARALL);
        Send(SCI_ADDTEXT, bytes.size(), reinterpret_cast<std::intptr_t>(bytes.data()));
        Send(SCI_CLEARDOCUMENTSTYLE);
    }
    void LexRange(unsigned int start, int length, int init_style) {
        char *words[] = {kWords0, kWords1, nullptr};
        Lex(0, start, length, init_style, words, widget_, nullptr);
    }
    std::string Styles() {
        std::string styles;
        const auto length = Send(SCI_GETLENGTH);
        for (std::intptr_t i = 0; i < length; ++i)
            styles += static_cast<char>(Send(SCI_GETSTYLEAT, static_cast<std::uintptr_t>(i)));
        return styles;
    }

private:
    void *gtk_ = nullptr;
    void *scintilla_ = nullptr;
    void *widget_ = nullptr;
    SendMessage send_ = nullptr;
    std::string error_;
};

Widget &TheWidget() {
    static Widget widget;
    return widget;
}

std::string ReadDocument(const std::string &name) {
    std::ifstream in(std::string(FORMULALEX_EDITOR_DOCUMENTS) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WidgetTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        ASSERT_EQ(TheWidget().error(), "");
        text_ = ReadDocument(GetParam());
        ASSERT_FALSE(text_.empty()) << GetParam();
        expected_ = editor_tests::ExpectedStyles(text_, kWords0, kWords1);
        TheWidget().Load(text_);
    }
    std::string text_, expected_;
};

TEST_P(WidgetTest, WholeDocumentGetsTheScannersStyles) {
    TheWidget().LexRange(0, static_cast<int>(text_.size()), 0);
    EXPECT_EQ(TheWidget().Styles(), expected_);
}

// The editor restarts Lex with the style of the byte before the range.
// Where that style tells the scanner's state (after a line feed; inside a
// string, whose every byte but the closing quote leaves the scanner in the
// string), restyling from there to the end never changes a style.
TEST_P(WidgetTest, RestartWhereTheStyleBeforeTellsTheState) {
    Widget &widget = TheWidget();
    widget.LexRange(0, static_cast<int>(text_.size()), 0);
    for (std::size_t start = 1; start < text_.size(); ++start) {
        if (text_[start - 1] != '\n' && expected_[start - 1] != TOKEN_STRING) continue;
        const int init_style = static_cast<unsigned char>(expected_[start - 1]);
        widget.LexRange(static_cast<unsigned int>(start), static_cast<int>(text_.size() - start),
                        init_style);
        ASSERT_EQ(widget.Styles(), expected_) << "restarted at " << start;
    }
}

// A range in mid-document is styled and nothing outside it is touched.
TEST_P(WidgetTest, RangeStylesOnlyItself) {
    Widget &widget = TheWidget();
    const std::size_t line = text_.find('\n') + 1;
    const std::size_t end = text_.find('\n', line) + 1;
    ASSERT_LT(line, end);
    widget.LexRange(static_cast<unsigned int>(line), static_cast<int>(end - line),
                    static_cast<unsigned char>(expected_[line - 1]));
    const std::string styles = widget.Styles();
    EXPECT_EQ(styles.substr(0, line), std::string(line, '\0'));
    EXPECT_EQ(styles.substr(line, end - line), expected_.substr(line, end - line));
    EXPECT_EQ(styles.substr(end), std::string(text_.size() - end, '\0'));
}

// The text that Lex fetches ends at its first NUL: only the bytes before it
// are styled, the others keep their style.
TEST(Widget, NulEndsTheStyledText) {
    Widget &widget = TheWidget();
    ASSERT_EQ(widget.error(), "");
    const std::string text("MA(C);\0X;\nY", 12);
    widget.LoadBytes(text);
    ASSERT_EQ(widget.Send(SCI_GETLENGTH), 12);
    widget.LexRange(0, 12, 0);
    const std::string head = editor_tests::ExpectedStyles("MA(C);", kWords0, kWords1);
    EXPECT_EQ(widget.Styles(), head + std::string(6, '\0'));
    EXPECT_EQ(head[0], TOKEN_KEYWORD1);
}

INSTANTIATE_TEST_SUITE_P(Documents, WidgetTest,
                         ::testing::Values("all_tokens.fml", "fold.fml", "edit.fml",
                                           "showcase.fml"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
