// Twisted fillets shared by the tests of the untwisting: bodies whose fillets turn over, one case read from its text
// and run with the trace it writes, and the public fillet given a fill function.

#pragma once

#include <chrono>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "cases/case_file.h"
#include "cases/case_runner.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMDynFillet.h"
#include "topology/ZIMBody.h"
#include "topops/ZIMFillFunction.h"

/// A plate with a hole whose three fillets include one far too small for its neighbours: one inner twisted zone.
inline constexpr const char* kPlateWithHole = R"(case plate_with_hole
prism 63.2632665058148 : -44.023746489296 -34.0510634852224, 44.023746489296 -34.0510634852224, 44.023746489296 34.0510634852224, -44.023746489296 34.0510634852224
boss 63.2632665058148 -63.2632665058148 : 7.4773423265495 6.77764039808819, arc -1.81303900953171 11.2110135589685, -12.1057798438519 11.3706038811574, -4.47748782584548 -8.88941046328232, arc 2.87367656066794 -3.95221598087896, 11.693448272014 -4.74413400337731
place 0.107292130567865 -0.792815907282415 -0.599942777169765 334.467269707926 -16.6006039898066 41.9430814288784 42.4411654965676
fillet 3.89364803420877 : -44.023746489296 7.105427357601e-15 63.2632665058148
fillet 3.19730302025758 : -12.1057798438519 11.3706038811574 31.6316332529074
fillet 0.00910568926068893 : -8.2916338348487 1.24059670893755 0
run
expect sound
)";

/// A small hull with a tiny and a large fillet: three twisted zones.
inline constexpr const char* kSmallHull = R"(case small_hull
polyhedron : 2.4855906610599 -4.46391471181612 0.569805441900961, -1.94088328297714 -3.15504941272006 3.83230841519689, 0.954418429580499 5.5340528975705 1.84956668840504, -4.86080922035563 1.61462121226154 4.15181544533609, 3.17090640557013 1.5098291069703 5.3929720656403 : 1 2 4, 1 5 2, 1 4 3, 1 3 5, 2 5 4, 3 4 5
place 0.223347933032578 -0.325996110577356 -0.918608859470946 146.248580993858 -8.65206871603706 19.0555604760384 -11.2734772380964
fillet 0.00733533995459283 : 0.272353689041382 -3.80948206226809 2.20105692854893
fillet 0.980315837297988 : 2.82824853331501 -1.47704280242291 2.98138875377063, -1.18760927964786 -1.42464674977729 2.36081044361853
run
expect sound
)";

/// A block of half sides kBlockHalfX and kBlockHalfY and height kBlockZ whose right-angled edges get three fillets,
/// one of them tiny: one twisted zone, which the untwisting repairs.
inline constexpr double kBlockHalfX = 14.3419522389719;
inline constexpr double kBlockHalfY = 25.5187395065734;
inline constexpr double kBlockZ = 37.5598353192583;
inline constexpr const char* kBlockWithTinyFillet = R"(case block_with_tiny_fillet
prism 37.5598353192583 : -14.3419522389719 -25.5187395065734, 14.3419522389719 -25.5187395065734, 14.3419522389719 25.5187395065734, -14.3419522389719 25.5187395065734
place -0.67686231808859 0.500758272167518 -0.539535499487794 338.162205959126 -23.6906381334991 66.1263352303517 3.38071081227611
fillet 0.795962239265277 : 14.3419522389719 -1.4210854715202e-14 -1.77635683940025e-15, -14.3419522389719 -1.4210854715202e-14 37.5598353192583
fillet 3.4437874220865 : 3.5527136788005e-15 -25.5187395065734 1.77635683940025e-15, 14.3419522389719 -25.5187395065734 18.7799176596292
fillet 0.0252289102053932 : -14.3419522389719 25.5187395065734 18.7799176596291
run
expect sound
)";

/// The failure types that the untwisting prints for a zone.
inline constexpr int kFillFailed = 8;
inline constexpr int kFillRequiredButNotAvailable = 13;

/// How many times iLine stands in iText, overlaps included.
inline int CountOf(const std::string& iText, const std::string& iLine) {
  int count = 0;
  for (std::size_t at = iText.find(iLine); at != std::string::npos; at = iText.find(iLine, at + 1)) ++count;
  return count;
}

/// The one case that iText holds; anything else is an error.
inline FilletCase ParseOneCase(const char* iText) {
  std::istringstream text(iText);
  std::vector<FilletCase> cases = ParseCases(text, "twists.cases");
  if (cases.size() != 1) throw std::runtime_error("not one case");
  return std::move(cases.front());
}

/// The outcome of the case, with the trace written while it ran.
inline CaseOutcome ExecuteTraced(const FilletCase& iCase, const CaseOptions& iOptions, std::string& oTrace) {
  std::ostringstream trace;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::ostream* former = out.GetSink();
  out.SetSink(&trace);
  const CaseOutcome outcome = ExecuteCase(iCase, iOptions);
  out.SetSink(former);
  oTrace = trace.str();
  return outcome;
}

/// The public fillet, one ribbon of tangent propagation per request, each given iFill and the blend parameters'
/// option iInnerTwistFill, which lets an inner twist be filled.
inline FilletRunner FilletWithFillFunction(ZIMFillFunction iFill, int iInnerTwistFill) {
  return [iFill, iInnerTwistFill](const FilletRequest& iRequest, double& oMilliseconds) -> ZIMBody* {
    std::vector<ZIMDynEdgeFilletRibbon> ribbons;
    ribbons.reserve(iRequest.ribbons.size());
    for (const RibbonRequest& request : iRequest.ribbons) {
      ZIMDynEdgeFilletRibbon& ribbon =
          ribbons.emplace_back(request.edges, std::vector<ZIMDynFilletRadius>{ZIMDynFilletRadius(request.radius)},
                               ZIMBody::ZIMPropagationTypePr3::kTangency);
      ribbon.GetParams().SetReconfigFillFunction(iFill);
      ribbon.GetParams().SetInnerTwistFill(iInnerTwistFill);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(iRequest.factory, iRequest.data, iRequest.input);
    for (const ZIMDynEdgeFilletRibbon& ribbon : ribbons) fillet->Append(&ribbon);
    if (const int answer = fillet->Run(); answer != 0)
      throw std::runtime_error("the fillet's Run answered " + std::to_string(answer));
    oMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return fillet->GetResult();
  };
}
