#include "core/modelobject.h"

namespace zentrova {

void modelobject::WriteStackOutput(int) {}
void modelobject::UpdateGridOutput(int, int) {}

}  // namespace zentrova
