/*
 * Moves snow downhill in one pass over the cells, from the highest to the lowest. The order is
 * built once from the elevations and can be reused for every step. In the pass, mass that arrives
 * from higher cells collects in the mobile mass and joins a cell's own slide when its turn comes,
 * while deposits are gathered in a separate grid. They enter the storages only after the pass, so
 * snow deposited in a step cannot slide again in the same step.
 */
#include "snow/snow_slides.h"

#include <algorithm>

namespace zentrova::snow {
namespace {

// Row and column offsets of the neighbours north, west, south, east.
constexpr std::array<std::array<int, 2>, 4> kNeighbours{{{-1, 0}, {0, -1}, {1, 0}, {0, 1}}};

// Deposition and mobile mass are built up with += during the pass, so they must start from zero in
// each step.
void ResetSlideGrids(const SlideGrids& g, const SlideSettings& s, const ActiveDomain& domain) {
  for (int i = 1; i <= domain.nrows; ++i) {
    const RowRange span = domain.Span(i);
    for (int j = span.first; j <= span.last; ++j) {
      const double v = domain.IsActive(i, j) ? 0.0 : s.nodata;
      (*g.deposition)[i][j] = v;
      (*g.inputMass)[i][j] = v;
      (*g.mobileMass)[i][j] = v;
    }
  }
}

// Takes the sliding share of the snow of a steep cell; returns the snow
// that enters the slide there.
double StartSlide(const SlideGrids& g, const SlideSettings& s, int i, int j) {
  // With 200 mm in total, 20 mm of it liquid, and a fraction of 0.01, 2 mm slide and 198 mm stay,
  // of which 19.8 mm are liquid: the liquid share does not change.
  const double total = (*g.total)[i][j];
  double input = (*g.mobileMass)[i][j];
  if (total > 0.0 && (*g.slope)[i][j] >= s.minSlideSlope) {
    const double slide = s.slideMassFrac * total;
    const double kept = total - slide;
    const double liquid = (*g.liquid)[i][j] / total * kept;
    (*g.total)[i][j] = kept;
    (*g.liquid)[i][j] = liquid;
    (*g.solid)[i][j] = kept - liquid;
    input += slide;
  }
  (*g.inputMass)[i][j] = input;
  return input;
}

// Deposits x at the neighbour b, which has not slid yet: up to its
// maximum deposition, the rest becomes its mobile mass.
void DepositAtLowerCell(const SlideGrids& g, int bi, int bj, double x) {
  // With a limit of 5 mm, 4 mm deposited and 3 mm arriving, 5 mm remain and 2 mm become mobile.
  const double cap = std::max(0.0, (*g.maxDeposition)[bi][bj]);
  const double D = (*g.deposition)[bi][bj] + x;
  if (D > cap) {
    (*g.mobileMass)[bi][bj] += D - cap;
    (*g.deposition)[bi][bj] = cap;
  } else {
    (*g.deposition)[bi][bj] = D;
  }
}

void Deposit(const SlideGrids& g, const ActiveDomain& domain) {
  for (int i = 1; i <= domain.nrows; ++i) {
    const RowRange span = domain.Span(i);
    for (int j = span.first; j <= span.last; ++j) {
      if (!domain.IsActive(i, j)) continue;
      const double total = (*g.total)[i][j];
      const double deposited = (*g.deposition)[i][j];
      // Handled apart because the liquid share would divide by zero; the deposit becomes solid
      // snow. Otherwise the storage grows at an unchanged liquid share.
      if (total <= 0.0) {
        (*g.total)[i][j] = deposited;
        (*g.liquid)[i][j] = 0.0;
        (*g.solid)[i][j] = deposited;
      } else {
        const double grown = total + deposited;
        const double liquid = (*g.liquid)[i][j] / total * grown;
        (*g.total)[i][j] = grown;
        (*g.liquid)[i][j] = liquid;
        (*g.solid)[i][j] = grown - liquid;
      }
    }
  }
}

}  // namespace

ElevationOrder MakeElevationOrder(const Matrix2D& elevation, const ActiveDomain& domain, int ncols) {
  struct ElevCell {
    int row, col;
    double elevation;
  };
  std::vector<ElevCell> cells;
  for (int i = 1; i <= domain.nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      if (domain.IsActive(i, j)) cells.push_back({i, j, elevation[i][j]});
    }
  }
  // Sorted upwards and then read backwards, which is what turns equal elevations into reverse
  // row-major order.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const ElevCell& a, const ElevCell& b) { return a.elevation < b.elevation; });
  ElevationOrder order;
  order.ncols = ncols;
  // Rows and columns count from 1, so index 0 of each stays unused at -1.
  order.rank.assign(static_cast<std::size_t>((domain.nrows + 1) * (ncols + 1)), -1);
  order.cells.reserve(cells.size());
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    order.rank[static_cast<std::size_t>(it->row * (ncols + 1) + it->col)] = static_cast<int>(order.cells.size());
    order.cells.push_back({it->row, it->col});
  }
  return order;
}

double RunSnowSlides(const SlideGrids& g, const SlideSettings& s, const ElevationOrder& order,
                     const ActiveDomain& domain, int ncols) {
  ResetSlideGrids(g, s, domain);
  double leftAcrossEdges = 0.0;
  for (const auto& [i, j] : order.cells) {
    const double a = StartSlide(g, s, i, j);
    // Nothing slides and nothing arrived, so there is nothing to pass on.
    if (a == 0.0) continue;
    const int rank = order.RankOf(i, j);
    double passed = 0.0;
    for (std::size_t k = 0; k < kNeighbours.size(); ++k) {
      const double x = (*g.share[k])[i][j] * a;
      passed += x;
      const int bi = i + kNeighbours[k][0];
      const int bj = j + kNeighbours[k][1];
      const bool inside = bi >= 1 && bi <= domain.nrows && bj >= 1 && bj <= ncols && domain.IsActive(bi, bj);
      if (!inside) {
        leftAcrossEdges += x;
      } else if (order.RankOf(bi, bj) < rank) {
        (*g.deposition)[bi][bj] += x;  // slid already: the snow stays there
      } else {
        DepositAtLowerCell(g, bi, bj, x);
      }
    }
    (*g.deposition)[i][j] += a - passed;  // what the shares do not pass on stays
  }
  Deposit(g, domain);
  return leftAcrossEdges;
}

}  // namespace zentrova::snow
