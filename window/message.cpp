// The message line's owner.
#include "window/message.h"

#include <algorithm>

namespace Unit1 {

// Drops the place of an earlier refusal before telling, so a listener reading where() never finds
// it beside a text of no step.
void messageline::set(const std::string& text) {
  text_ = text;
  where_.clear();
  tell(kind::text);
}

void messageline::setstep(const std::string& text, const std::string& where) {
  text_ = text;
  where_ = where;
  tell(kind::step);
}

int messageline::subscribe(listener l) {
  listeners_.emplace_back(nextid_, std::move(l));
  return nextid_++;
}

void messageline::unsubscribe(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [id](const auto& p) { return p.first == id; }),
                   listeners_.end());
}

void messageline::tell(kind what) {
  // A listener may subscribe or leave while being told: tell a copy.
  const std::vector<std::pair<int, listener>> now = listeners_;
  // Working from the copy, a listener removed during this round is still called in it, and one
  // added waits for a later change.
  for (const auto& p : now) p.second(*this, what);
}

std::string messageline::tooltip(bool fits) const {
  std::string t = fits ? std::string() : text_;
  const std::string more = source_ ? source_() : std::string();
  // The line break goes in only between two non-empty parts, so the source's lines alone don't
  // start with a blank one.
  if (!more.empty()) t += (t.empty() ? "" : "\n") + more;
  return t;
}

messageline& msgline() {
  static messageline line;
  return line;
}

}  // namespace Unit1
