#include "core/modelobject.h"

namespace zentrova {

int modelobject::ReadStack(const std::string&, Matrix3D&) { return 0; }
void modelobject::ReadGridFile(const std::string&, Matrix2D&, int, bool, bool, double) {}
void modelobject::WriteStack(const std::string&, const Matrix3D&, int, bool, bool) {}
void modelobject::WriteGrid(const std::string&, Matrix2D&, bool, bool) {}
void modelobject::WriteGridMasked(const std::string&, Matrix2D&, bool, bool) {}

}  // namespace zentrova
