// The window's key table: every row a key in Qt's portable text with a
// command and a help line; the window binds each of them once and nothing
// else; each key refuses while a drag is under way exactly when its row
// says so; and --help, the man page and the README list exactly its keys.
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/window/fixture.h"
#include "window/commandline.h"
#include "window/keys.h"

namespace {

using Unit1::whilebusy;
using Unit1::windowkey;
using Unit1::windowkeys;

// The key in Qt's portable text, "" when Qt does not read it as one key.
std::string portable(const std::string& text) {
  const QKeySequence k = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
  if (k.count() != 1) return std::string();
  return k.toString(QKeySequence::PortableText).toStdString();
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> tablekeys() {
  std::vector<std::string> keys;
  for (const windowkey& k : windowkeys()) keys.push_back(k.keys);
  return sorted(keys);
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// "Ctrl+Shift+Z, Ctrl+Y" as its keys, each in portable text ("" for one
// that does not read as a key).
std::vector<std::string> keysof(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) out.push_back(portable(trimmed(part)));
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The keys of --help: the lines under "Keys in the window:" that start
// with two spaces and a key, up to the end.
std::vector<std::string> helpkeys(const std::string& usage) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines(usage)) {
    if (l == "Keys in the window:") {
      in = true;
      continue;
    }
    if (!in || l.rfind("  ", 0) != 0 || l.size() < 3 || l[2] == ' ') continue;
    out.push_back(portable(l.substr(2, l.find(' ', 2) - 2)));
  }
  return sorted(out);
}

// The keys of the man page: each ".B KEY" tag of its KEYS section.
std::vector<std::string> manpagekeys(const std::string& page) {
  std::vector<std::string> out;
  bool in = false, tag = false;
  for (const std::string& l : lines(page)) {
    if (l.rfind(".SH", 0) == 0) in = l == ".SH KEYS";
    if (!in) continue;
    if (tag && l.rfind(".B ", 0) == 0)
      for (const std::string& k : keysof(l.substr(3))) out.push_back(k);
    tag = l == ".TP";
  }
  return sorted(out);
}

// The keys of the README's key table: the first cell of each row under
// its "| key | what it does |" head; a row may name two keys.
std::vector<std::string> readmekeys(const std::string& readme) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines(readme)) {
    if (l == "| key | what it does |") {
      in = true;
      continue;
    }
    if (!in) continue;
    if (l.rfind("|", 0) != 0) break;
    if (l.rfind("|---", 0) == 0) continue;
    for (const std::string& k : keysof(l.substr(1, l.find('|', 1) - 1))) out.push_back(k);
  }
  return sorted(out);
}

TEST(key_table, each_row_is_one_key_in_portable_text_with_its_command_and_help) {
  std::map<std::string, int> seen;
  for (const windowkey& k : windowkeys()) {
    SCOPED_TRACE(k.keys);
    EXPECT_EQ(portable(k.keys), k.keys) << "not as Qt writes it";
    EXPECT_EQ(++seen[k.keys], 1) << "two rows";
    EXPECT_NE(k.command, nullptr);
    EXPECT_NE(std::string(k.name), "");
    const std::string help = k.help;
    ASSERT_FALSE(help.empty());
    EXPECT_NE(help.back(), '.');
  }
  EXPECT_EQ(Unit1::findkey("Ctrl+Shift+Z")->name, std::string("redo"));
  EXPECT_EQ(Unit1::findkey("Ctrl+Y")->command, Unit1::findkey("Ctrl+Shift+Z")->command);
  EXPECT_EQ(Unit1::findkey("Shift+Ctrl+Z"), nullptr) << "rows are found by their own text only";
  EXPECT_EQ(Unit1::findkey("Ctrl+Q"), nullptr);
}

TEST(key_table, help_the_man_page_and_the_readme_list_exactly_its_keys) {
  const std::vector<std::string> keys = tablekeys();
  ASSERT_EQ(keys.size(), 16u);
  const std::string usage = commandline::usage();
  EXPECT_EQ(helpkeys(usage), keys);
  for (const std::string& l : lines(usage)) EXPECT_LE(l.size(), 80u) << l;
  const std::string page = slurp(MARENDO_SOURCE_DIR "/packaging/marendo.1");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(manpagekeys(page), keys);
  const std::string readme = slurp(MARENDO_SOURCE_DIR "/README.md");
  ASSERT_FALSE(readme.empty());
  EXPECT_EQ(readmekeys(readme), keys);

  // The readers see what is missing, extra or misspelt.
  EXPECT_EQ(readmekeys("| key | what it does |\n|---|---|\n| Ctrl+C | x |\n| Alt+PageDown | y |\n"),
            (std::vector<std::string>{"", "Ctrl+C"}))
      << "a key Qt does not read stays in the list, unread";
  EXPECT_EQ(readmekeys("| key | what it does |\n|---|---|\n| Ctrl+Shift+Z, Ctrl+Y | x |\n\n| F2 | z |\n"),
            (std::vector<std::string>{"Ctrl+Shift+Z", "Ctrl+Y"}));
  EXPECT_EQ(manpagekeys(".SH KEYS\n.TP\n.B F2\nx\n.SH OTHER\n.TP\n.B Ctrl+C\n"),
            (std::vector<std::string>{"F2"}));
}

class KeyTable : public WindowTest {};

TEST_F(KeyTable, the_window_binds_each_key_of_the_table_once_and_no_other) {
  std::vector<std::string> bound;
  for (const QShortcut* s : Form1->Widget()->findChildren<QShortcut*>())
    bound.push_back(s->key().toString(QKeySequence::PortableText).toStdString());
  EXPECT_EQ(sorted(bound), tablekeys());
}

// A corner dragged in modify mode: every key whose row refuses in a drag
// says so and changes nothing; every other key runs (a file dialog it
// opens is cancelled).
TEST_F(KeyTable, in_a_drag_each_key_refuses_exactly_when_its_row_says_so) {
  forms::SetAskFileName([](forms::TForm*, forms::TFileDialogKind, const std::string&,
                           const std::string&) { return std::string(); });
  for (const windowkey& k : windowkeys()) {
    SCOPED_TRACE(k.keys);
    click(Form1->modifyBtn);
    poly_unit::pointcount = 5;
    const poly_unit::fpoint square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    for (int i = 0; i < 5; ++i) poly_unit::pointlist[i + 1] = square[i];
    Unit1::redrawall();
    move(Form1->PaintBox1, 560, 320);  // corner 3, (2, 2)
    press(Form1->PaintBox1, 560, 320);
    move(Form1->PaintBox1, 580, 300);
    ASSERT_NE(Unit1::dragstate, 0);
    Form1->msgtext->SetCaption("-");
    const QKeySequence seq = QKeySequence::fromString(k.keys, QKeySequence::PortableText);
    QWidget* w = Form1->Widget();
    w->activateWindow();
    QTest::keyClick(w, seq[0].key(), seq[0].keyboardModifiers());
    const std::string m = message();
    const bool refused = m.size() > 30 && m.compare(m.size() - 28, 28, "refused: a drag is under way") == 0;
    EXPECT_EQ(refused, k.busy != whilebusy::runs) << m;
    release(Form1->PaintBox1, 580, 300);
    pump();
  }
  forms::SetAskFileName(nullptr);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
