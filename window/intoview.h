// Into view: Alt+Home moves the origin, among the origins the rulers allow,
// to the one that shows every corner inside the drawing area and comes
// nearest to centring the polygon's box. A paste, an open or a history move
// that leaves every corner outside the drawing area says so and names the key.
#pragma once

#include <string>

namespace forms {
class TForm;
}  // namespace forms

namespace Unit1 {

// Alt+Home: moves the origin and redraws as a ruler drag does, or says why not.
void intoviewcommand();
// "" when the point list is empty or a corner shows inside the drawing
// area at the current origin; else a sentence to add to the message line
// that says so and names the key.
std::string outsidenote();

}  // namespace Unit1
