// The message line: the one owner of its text and of what its tooltip
// says. The text is either a text of no step or the offset step's result;
// after a refused step the line also holds where it was refused. Whoever
// shows the line or marks the drawing subscribes and is told after every
// change, in the order of subscription. The tooltip is asked for when it
// is to show: the whole text when the line cuts it, then what the tooltip
// source adds (the findings of a refusal, the exact error of a step).
// Nothing of the forms.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Unit1 {

class messageline {
 public:
  // What the last change was.
  enum class kind { text, step };
  using listener = std::function<void(const messageline& line, kind what)>;

  const std::string& text() const { return text_; }
  // After a refused step, where it was refused; else "".
  const std::string& where() const { return where_; }

  // A text of no step.
  void set(const std::string& text);
  // The offset step's result: its text, and where it was refused ("" for OK).
  void setstep(const std::string& text, const std::string& where);

  // Told after every change; returns a number for unsubscribe.
  int subscribe(listener l);
  void unsubscribe(int id);

  // What the tooltip adds to a text the line can show whole; "" for none.
  void settooltipsource(std::function<std::string()> source) { source_ = std::move(source); }
  // The tooltip: the whole text first when fits is false, then the
  // source's lines; "" for none.
  std::string tooltip(bool fits) const;

 private:
  void tell(kind what);
  std::string text_;
  std::string where_;
  std::vector<std::pair<int, listener>> listeners_;
  int nextid_ = 1;
  std::function<std::string()> source_;
};

// The window's one message line.
messageline& msgline();

}  // namespace Unit1
