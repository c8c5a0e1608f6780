// The window's keys: one row each, with its key sequence, the command it
// runs, when it is refused and its help line. One loop binds them; the
// command line's --help lists them from here, and the man page and the
// README list the same keys.
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"

namespace Unit1 {

// When a key's command refuses to run because of what is under way (it
// then says so on the message line and changes nothing).
enum class whilebusy {
  runs,           // never: it runs in a hold and in a drag too
  refusedindrag,  // while a drag (of a corner, a line or a ruler) is under way
  refusedinhold,  // while an offset button is held or a drag is under way
};

struct windowkey {
  const char* keys;    // the sequence in Qt's portable key text: "Ctrl+Shift+Z"
  const char* name;    // what it does, in a word or two: "redo"
  void (*command)();   // what it runs
  whilebusy busy;      // when it is refused for what is under way
  const char* help;    // its help line, a short sentence without a full stop
};

// Every key of the window, in the order the help lists them.
const std::vector<windowkey>& windowkeys();
// The row of keys (portable text, as in the table), nullptr when none.
const windowkey* findkey(const std::string& keys);
// The words of a refusal for what is under way: "" for runs.
std::string busytext(whilebusy busy);

// Binds every key of the table on the form.
void bindkeys(forms::TForm* form);

}  // namespace Unit1
