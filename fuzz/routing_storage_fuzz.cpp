// The section "[routing_model]" of the storage content file, read at the
// start of the routing model: one reach (subbasin 20 with the tributary 10)
// followed by two routed steps.
#include "fuzz_input.h"
#include "routing/routing_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  constexpr int kReadFlag = 3;
  test::RoutingWorld w({10, 20});
  w.Routing(
      "1\n60\n1 1000 20 2 head\nqstat.txt 2001\nobserved.txt\n0\n0\n"
      "TG 20 A=0.02 f=1 OL 10 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=5000 ac=100\n"
      "end of the descriptions\n");
  fuzz::WriteInput(w.dir, "state.ftz", data, size);
  const auto b = w.Build(kReadFlag);
  if (b.thrown != 0) std::abort();  // the world itself is sound
  fuzz::RunReader([&] {
    b.model->SetRunoffInput(&w.runoff);
    b.model->InitRouting();
    b.model->ReadStorageContent(std::string("state.ftz"), kReadFlag);
    b.model->RunTimeStep(test::HourlyStep(0));
    b.model->RunTimeStep(test::HourlyStep(1));
  });
  return 0;
}
