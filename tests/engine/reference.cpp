/*
 * Validates a closed polygon, then moves each edge 0.025 sideways, with all working data in the
 * caller's state. offsetpolygon drives the rest: shape, edge pairs and whole turn are judged in
 * that order, and the first refusal sets polystatus and ends the step. Neighbouring shifted lines
 * are then intersected to give the new corners. Arithmetic runs in long double and S rounds it to
 * single at fixed places, so moving an S can change stored bits.
 */
#include "tests/engine/reference.h"

#include <cmath>

namespace reference {

namespace {

using extended = long double;

float S(extended v) { return static_cast<float>(v); }

const extended pi = 0xc.90fdaa22168c235p-2L;
const extended twopi = 2 * pi;
const extended tolerance = 1e-6L;
const extended step = 0.025L;

}  // namespace

// atanl covers only the right half plane, so dx < 0 adds pi and a negative result adds two pi: (1,
// -1) gives -0.785, then 5.498. With dx 0, a dy of 0 counts as straight down.
float edgeangle(float dx, float dy) {
  if (dx == 0) {
    if (dy > 0) return S(pi / 2);
    return S(3 * pi / 2);
  }
  float a = S(atanl(static_cast<extended>(dy) / static_cast<extended>(dx)));
  if (dx < 0) a = S(static_cast<extended>(a) + pi);
  if (a < 0) a = S(static_cast<extended>(a) + twopi);
  return a;
}

// Folds the difference into a half turn either way: from 4.712 to 0, -4.712 becomes 1.571, the
// left turn that closes a counter-clockwise square.
float turnangle(float from, float to) {
  float d = S(static_cast<extended>(to) - static_cast<extended>(from));
  if (d > pi) return S(d - twopi);
  if (d < -pi) return S(d + twopi);
  return d;
}

void intersectlines(state& st, const edgerec& a, const edgerec& b) {
  // Solves for both parameters by cross products. For (0, 0) + s (2, 2) and (2, 0) + t (-2, 2),
  // det is 8 and both are 4 / 8 = 0.5. det is tested after rounding, so products too small for a
  // single count as parallel.
  float det = S(static_cast<extended>(a.dx) * static_cast<extended>(b.dy) -
                static_cast<extended>(a.dy) * static_cast<extended>(b.dx));
  if (det == 0) {
    // isect_s and isect_t keep their earlier values here, so callers must look at isect_ok first.
    st.isect_ok = 0;
    return;
  }
  st.isect_ok = 1;
  float ex = S(static_cast<extended>(b.x) - static_cast<extended>(a.x));
  float ey = S(static_cast<extended>(b.y) - static_cast<extended>(a.y));
  st.isect_s = S((static_cast<extended>(ex) * static_cast<extended>(b.dy) -
                  static_cast<extended>(ey) * static_cast<extended>(b.dx)) /
                 static_cast<extended>(det));
  st.isect_t = S((static_cast<extended>(ex) * static_cast<extended>(a.dy) -
                  static_cast<extended>(ey) * static_cast<extended>(a.dx)) /
                 static_cast<extended>(det));
  const float s = st.isect_s, t = st.isect_t;
  if (fabsl(st.isect_s) < tolerance) st.isect_s = 0;
  if (fabsl(st.isect_t) < tolerance) st.isect_t = 0;
  if (fabsl(static_cast<extended>(st.isect_s) - 1) < tolerance) st.isect_s = 1;
  if (fabsl(static_cast<extended>(st.isect_t) - 1) < tolerance) st.isect_t = 1;
  if (st.isect_s != s || st.isect_t != t) ++st.snaps;
}

bool edgesadjacent(const state& st, int i, int j) {
  if (i == 1 && j == st.edgecount) return true;
  if (j == 1 && i == st.edgecount) return true;
  return std::abs(i - j) < 2;
}

void checkshape(state& st) {
  if (st.pointcount < 3) {
    st.polystatus = 1;
    return;
  }
  if (st.pointlist[1].x != st.pointlist[st.pointcount].x ||
      st.pointlist[1].y != st.pointlist[st.pointcount].y)
    st.polystatus = 2;
}

void buildedges(state& st) {
  for (int i = 1; i <= st.pointcount - 1; ++i) {
    edgerec& e = st.edgelist[i];
    e.x = st.pointlist[i].x;
    e.y = st.pointlist[i].y;
    e.dx = S(static_cast<extended>(st.pointlist[i + 1].x) - static_cast<extended>(e.x));
    e.dy = S(static_cast<extended>(st.pointlist[i + 1].y) - static_cast<extended>(e.y));
    e.angle = edgeangle(e.dx, e.dy);
    e.len = S(sqrtl(static_cast<extended>(e.dx) * static_cast<extended>(e.dx) +
                    static_cast<extended>(e.dy) * static_cast<extended>(e.dy)));
  }
  st.edgecount = st.pointcount - 1;
}

void checkedges(state& st) {
  // Compares edge starts, which leaves out the closing point that must equal the first. This
  // search finishes before any crossing is tried, so code 4 wins over 5.
  for (int i = 1; i <= st.pointcount - 2; ++i)
    for (int j = i + 1; j <= st.pointcount - 1; ++j)
      if (st.edgelist[i].x == st.edgelist[j].x && st.edgelist[i].y == st.edgelist[j].y) {
        st.polystatus = 4;
        st.first = i;
        st.second = j;
        return;
      }
  for (int i = 1; i <= st.edgecount - 1; ++i)
    for (int j = i + 1; j <= st.edgecount; ++j) {
      if (edgesadjacent(st, i, j)) continue;
      intersectlines(st, st.edgelist[i], st.edgelist[j]);
      if (st.isect_ok == 1 && st.isect_s >= 0 && st.isect_s <= 1 && st.isect_t >= 0 &&
          st.isect_t <= 1) {
        st.polystatus = 5;
        st.first = i;
        st.second = j;
        return;
      }
    }
}

double totalturn(const state& st) {
  double sum = 0;
  for (int i = 1; i <= st.edgecount - 1; ++i)
    sum = static_cast<double>(static_cast<extended>(sum) +
                              turnangle(st.edgelist[i].angle, st.edgelist[i + 1].angle));
  sum = static_cast<double>(static_cast<extended>(sum) +
                            turnangle(st.edgelist[st.edgecount].angle, st.edgelist[1].angle));
  return sum;
}

void shiftedge(edgerec& edge, bool toright) {
  float m = toright ? 1.0f : -1.0f;
  // (dy, -dx) points to the right of the edge and k scales it to length 0.025. len must not be 0;
  // the repeated-corner check has refused such edges by now.
  float k = S(step / static_cast<extended>(edge.len));
  edge.x = S(static_cast<extended>(k) * static_cast<extended>(edge.dy) * m + edge.x);
  edge.y = S(static_cast<extended>(edge.y) -
             static_cast<extended>(k) * static_cast<extended>(edge.dx) * m);
}

void offsetpolygon(state& st, bool expand) {
  st.polystatus = 0;
  checkshape(st);
  if (st.polystatus != 0) return;
  buildedges(st);
  checkedges(st);
  if (st.polystatus != 0) return;
  extended q = static_cast<extended>(totalturn(st)) * 180 / pi;
  float total = static_cast<float>(llrintl(q));
  if (std::fabs(total) != 360) {
    st.polystatus = 3;
    return;
  }
  fpoint before[41];
  for (int i = 1; i <= st.pointcount; ++i) before[i] = st.pointlist[i];
  // True when expand equals total > 0: a counter-clockwise polygon has its inside on the left, so
  // growing it moves edges right.
  bool toright = (expand != (total > 0)) != true;
  for (int i = 1; i <= st.edgecount; ++i) reference::shiftedge(st.edgelist[i], toright);
  for (int i = 1; i <= st.edgecount; ++i) {
    int prev = i == 1 ? st.edgecount : i - 1;
    // Corner i is where edge i crosses the previous edge's line, so all edges must be shifted
    // already. Growing the unit square, edge 1 starts at (0, -0.025) and edge 4 runs down x =
    // -0.025: s is -0.025 and the corner becomes (-0.025, -0.025).
    intersectlines(st, st.edgelist[i], st.edgelist[prev]);
    if (st.isect_ok == 1) {
      st.pointlist[i].x = S(static_cast<extended>(st.isect_s) * st.edgelist[i].dx +
                            st.edgelist[i].x);
      st.pointlist[i].y = S(static_cast<extended>(st.isect_s) * st.edgelist[i].dy +
                            st.edgelist[i].y);
    } else {
      // On a straight run both neighbours shift onto the same line, so the shifted start already
      // is the corner.
      st.pointlist[i] = fpoint{st.edgelist[i].x, st.edgelist[i].y};
    }
  }
  st.pointlist[st.pointcount] = st.pointlist[1];
  // The moved corners must keep the shape: their shoelace sum has the sign
  // of the turn, and not every edge turned round; else the step is undone.
  extended area = 0;
  int reversed = 0;
  bool nan = false;
  for (int i = 1; i <= st.pointcount - 1; ++i) {
    const fpoint a = st.pointlist[i], b = st.pointlist[i + 1];
    area = area + (static_cast<extended>(a.x) * static_cast<extended>(b.y) -
                   static_cast<extended>(b.x) * static_cast<extended>(a.y));
    const extended dot =
        (static_cast<extended>(b.x) - static_cast<extended>(a.x)) *
            (static_cast<extended>(before[i + 1].x) - static_cast<extended>(before[i].x)) +
        (static_cast<extended>(b.y) - static_cast<extended>(a.y)) *
            (static_cast<extended>(before[i + 1].y) - static_cast<extended>(before[i].y));
    if (std::isnan(dot)) nan = true;
    if (dot < 0) ++reversed;
  }
  bool kept = total > 0 ? area > 0 : area < 0;
  if (reversed == st.pointcount - 1 || nan) kept = false;
  if (!kept) {
    // Only the corners go back; edgelist keeps the shifted edges until the next buildedges.
    for (int i = 1; i <= st.pointcount; ++i) st.pointlist[i] = before[i];
    st.polystatus = 6;
  }
}

}  // namespace reference
