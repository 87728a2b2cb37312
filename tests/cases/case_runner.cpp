#include "cases/case_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMMesh.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

/// The keys of the ribbon failures that are not input errors but that a caller can still act on.
constexpr std::string_view kKeyRibbonInitialization = "TopOpIntRibbonInitialization";
constexpr std::string_view kKeyRibbonRelimitation = "TopOpIntRibbonRelimitation";

std::string OneLine(std::string iText) {
  std::ranges::replace_if(
      iText, [](char iChar) { return iChar == '\n' || iChar == '\r' || iChar == '\t'; }, ' ');
  return iText;
}

std::string Where(const std::source_location& iWhere) {
  return std::filesystem::path(iWhere.file_name()).filename().string() + ':' + std::to_string(iWhere.line());
}

/// The class, the key or the code, and where it was raised; the text only for an error that has nothing else.
std::string Describe(const ZIMError& iError) {
  std::ostringstream text;
  text << iError.IsA();
  if (!iError.GetMsgId().empty()) text << ' ' << iError.GetMsgId();
  if (iError.GetCode() != 0) text << " 0x" << std::hex << std::uppercase << iError.GetCode() << std::dec;
  text << " at " << Where(iError.GetSourceLocation());
  if (iError.GetMsgId().empty() && iError.GetCode() == 0) text << ": " << iError.GetMessage();
  return OneLine(text.str());
}

std::string RefusalKey(const ZIMError& iError) {
  return iError.GetMsgId().empty() ? std::string(iError.IsA()) : std::string(iError.GetMsgId());
}

double Median(std::vector<double> iValues) {
  std::ranges::sort(iValues);
  const std::size_t middle = iValues.size() / 2;
  return iValues.size() % 2 ? iValues[middle] : (iValues[middle - 1] + iValues[middle]) / 2;
}

/// Ends a case as broken, for a reason found by the runner itself.
class CaseFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One case in its own factory: the body as the steps so far have made it, the motion of the places so far, and the
/// ribbons of the coming run.
class CaseWorker {
 public:
  CaseWorker(const FilletCase& iCase, const CaseOptions& iOptions) : _Case(iCase), _Options(iOptions) {}

  CaseOutcome Execute() {
    try {
      for (const CaseStep& step : _Case.steps) {
        if (_End) break;
        if (!ApplyBodyStep(&_Factory, step, _Body, _Motion))
          std::visit([this](const auto& iStep) { Apply(iStep); }, step);
      }
      if (!_End && _NbRuns == 0) Judge(_Body);
    } catch (const CaseFault& fault) {
      End(CaseStatus::kBroken, OneLine(fault.what()));
    } catch (const ZIMError& error) {
      End(CaseStatus::kBroken, "while building: " + Describe(error));
    } catch (const ZIMFatalError& error) {
      End(CaseStatus::kBroken, "while building: " + OneLine(error.what()) + " at " + Where(error.GetSourceLocation()));
    } catch (const std::exception& error) {
      End(CaseStatus::kBroken, "while building: " + OneLine(error.what()));
    }
    WriteObj();
    if (!_End) _End = CaseStatus::kSolid;
    _Outcome.status = *_End;
    return _Outcome;
  }

 private:
  // The body statements are ApplyBodyStep's.
  template <class Step>
  void Apply(const Step&) {}

  // ---- Running the fillets ------------------------------------------------------------------------------------------

  void Apply(const FilletStep& iStep) {
    RibbonRequest& ribbon = _Ribbons.emplace_back(RibbonRequest{iStep.radius, {}});
    for (const ZIMMathPoint& point : iStep.points) {
      try {
        ribbon.edges.Append(PickEdge(_Body, _Motion * point, _Factory.GetResolution()));
      } catch (const std::runtime_error& fault) {
        throw CaseFault(std::string("while picking: ") + fault.what());
      }
    }
  }

  void Apply(const RunStep&) {
    ++_NbRuns;
    const FilletRequest request{&_Factory, ZIMTopData(&_Config), _Body, std::exchange(_Ribbons, {})};
    FilletRequest alternate = request;
    for (RibbonRequest& ribbon : alternate.ribbons) ribbon.radius *= _Options.alternateRadiusFactor;
    const BodySnapshot input(_Body);
    const FactoryLeakCheck leaks(&_Factory);
    std::vector<double> times;
    ZIMBody* result = nullptr;
    try {
      for (int repeat = 0; repeat < std::max(_Options.repeat, 1); ++repeat) {
        double milliseconds = 0;
        const bool alternates = _Options.alternateRadiusFactor != 0 && repeat % 2 == 1;
        ZIMBody* next = _Options.runner(alternates ? alternate : request, milliseconds);
        times.push_back(milliseconds);
        _Factory.Remove(std::exchange(result, next), ZIMRemoveMode::kWithDependencies);
      }
    } catch (const ZIMError& error) {
      _Factory.Remove(result, ZIMRemoveMode::kWithDependencies);
      return IsRefusal(error) ? Refuse(error, input, leaks) : Break(Describe(error));
    } catch (const ZIMFatalError& error) {
      return Break(OneLine(error.what()) + " at " + Where(error.GetSourceLocation()));
    } catch (const std::exception& error) {
      return Break(OneLine(error.what()));
    } catch (...) {
      return Break("an exception of no standard class");
    }
    _Outcome.milliseconds += Median(times);
    if (const testing::AssertionResult unchanged = input.IsUnchanged(); !unchanged) {
      return Break(std::string("the input body changed: ") + unchanged.message());
    }
    if (!result) return Break("the fillet gave no result");
    _Body = _Result = result;
    Judge(result);
  }

  /// A refusal leaves the input as it was, and nothing new in the factory once its location bodies are gone.
  void Refuse(const ZIMError& iError, const BodySnapshot& iInput, const FactoryLeakCheck& iLeaks) {
    const std::string key = RefusalKey(iError);
    RemoveErrorLocations(_Factory, iError, _Body);
    if (const testing::AssertionResult unchanged = iInput.IsUnchanged(); !unchanged) {
      return Break(key + " changed the input body: " + unchanged.message());
    }
    if (const int nbLeft = iLeaks.CountLeaks(); nbLeft != 0) {
      return Break(key + " left " + std::to_string(nbLeft) + " objects in the factory");
    }
    End(CaseStatus::kRefused, key);
  }

  // ---- Judging ------------------------------------------------------------------------------------------------------

  void Judge(ZIMBody* iResult) {
    for (int index = 1; index <= iResult->GetNbDomains(); ++index) {
      if (iResult->GetDomain(index)->GetDimension() != kVolumeDimension) {
        return Break("the result holds a domain that is not a solid");
      }
    }
    const ZIMBodyCheckReport report = CheckBody(iResult, {.tolerance = _Factory.GetResolution()});
    if (!report.IsValid()) return Break("the result is not sound: " + OneLine(report.GetText()));
    try {
      _Outcome.volume = ComputeVolume(iResult);
    } catch (const ZIMError& error) {
      return Break("the volume cannot be measured: " + Describe(error));
    }
    _Outcome.nbFaces = iResult->GetFaces().Size();
    _Outcome.gap = report.GetLargestGap();
  }

  void Break(const std::string& iReason) {
    End(CaseStatus::kBroken, _NbRuns > 1 ? "run " + std::to_string(_NbRuns) + ": " + iReason : iReason);
  }

  void End(CaseStatus iStatus, std::string iDetail) {
    _End = iStatus;
    _Outcome.detail = std::move(iDetail);
  }

  /// The last result, whatever became of it; a body that is not sound is drawn as far as it can be.
  void WriteObj() const {
    if (_Options.objDirectory.empty() || !_Result) return;
    try {
      std::filesystem::create_directories(_Options.objDirectory);
      ZIMMeshOptions options;
      options.isLenient = _End.has_value();
      ZIMMesh(_Result, options)
          .WriteObj((std::filesystem::path(_Options.objDirectory) / (_Case.name + ".obj")).string());
    } catch (const std::exception& error) {
      std::cerr << _Case.name << ": no OBJ written: " << OneLine(error.what()) << '\n';
    }
  }

  const FilletCase& _Case;
  const CaseOptions& _Options;
  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config{ZIMQRXNewestLevel};
  ZIMBody* _Body = nullptr;
  ZIMBody* _Result = nullptr;
  ZIMMathTransformation _Motion;
  std::vector<RibbonRequest> _Ribbons;
  int _NbRuns = 0;
  std::optional<CaseStatus> _End;
  CaseOutcome _Outcome;
};

}  // namespace

std::string FormatOutcome(const std::string& iName, const CaseOutcome& iOutcome) {
  switch (iOutcome.status) {
    case CaseStatus::kSolid: {
      char measures[160];
      std::snprintf(measures, sizeof measures, " solid volume=%.4f faces=%d gap=%.1e ms=%.3f", iOutcome.volume,
                    iOutcome.nbFaces, iOutcome.gap, iOutcome.milliseconds);
      return iName + measures;
    }
    case CaseStatus::kRefused: return iName + " refused " + iOutcome.detail;
    case CaseStatus::kBroken: return iName + " broken " + iOutcome.detail;
    case CaseStatus::kCrashed: return iName + " crashed";
  }
  return iName;
}

bool MeetsExpectation(const FilletCase& iCase, const CaseOutcome& iOutcome) {
  switch (iCase.expectation) {
    case CaseExpectation::kVolume:
      return iOutcome.status == CaseStatus::kSolid && std::abs(iOutcome.volume - iCase.volume) <= iCase.tolerance;
    case CaseExpectation::kRefusal: return iOutcome.status == CaseStatus::kRefused;
    case CaseExpectation::kSound:
      return iOutcome.status == CaseStatus::kSolid || iOutcome.status == CaseStatus::kRefused;
  }
  return false;
}

bool IsRefusal(const ZIMError& iError) {
  return iError.IsAKindOf("ZIMQRXInputError") || iError.GetMsgId() == kKeyRibbonInitialization ||
         iError.GetMsgId() == kKeyRibbonRelimitation;
}

namespace {

/// Builds or changes the body for one body statement.
struct BodyStepBuilder {
  ZIMGeoFactory* factory;
  ZIMBody*& body;
  ZIMMathTransformation& motion;

  bool operator()(const BoxStep& iStep) { return Make(ZIMCreateBox(factory, iStep.sizeX, iStep.sizeY, iStep.sizeZ)); }
  bool operator()(const PrismStep& iStep) { return Make(ZIMCreatePrism(factory, iStep.profile.Make(), iStep.height)); }
  bool operator()(const RevolveStep& iStep) { return Make(ZIMCreateRevolve(factory, iStep.profile.Make())); }
  bool operator()(const PolyhedronStep& iStep) { return Make(ZIMCreatePolyhedron(factory, iStep.points, iStep.faces)); }
  bool operator()(const WaveStep& iStep) {
    return Make(ZIMCreateWave(factory, iStep.sizeX, iStep.sizeY, iStep.heights));
  }
  bool operator()(const TeeStep& iStep) {
    return Make(ZIMCreateTee(factory, iStep.radius, iStep.length, iStep.branchRadius, iStep.height, iStep.offset));
  }
  bool operator()(const BossStep& iStep) {
    return Replace(ZIMCreateBoss(body, iStep.profile.Make(), iStep.level, iStep.height));
  }
  bool operator()(const PlaceStep& iStep) {
    Replace(ZIMCreatePlacedCopy(body, iStep.GetMotion()));
    motion = iStep.GetMotion() * motion;
    return true;
  }
  bool operator()(const FilletStep&) { return false; }
  bool operator()(const RunStep&) { return false; }

  bool Make(ZIMBody* iBody) {
    body = iBody;
    return true;
  }
  /// The earlier body goes; what the new one shares with it stays.
  bool Replace(ZIMBody* iBody) {
    factory->Remove(body, ZIMRemoveMode::kWithDependencies);
    body = iBody;
    return true;
  }
};

}  // namespace

bool ApplyBodyStep(ZIMGeoFactory* iFactory, const CaseStep& iStep, ZIMBody*& ioBody, ZIMMathTransformation& ioMotion) {
  return std::visit(BodyStepBuilder{iFactory, ioBody, ioMotion}, iStep);
}

ZIMEdge* PickEdge(const ZIMBody* iBody, const ZIMMathPoint& iPoint, double iTolerance) {
  ZIMListPtrZIMEdge found;
  for (ZIMEdge* edge : iBody->GetEdges()) {
    const ZIMEdgeCurve* curve = edge->GetCurve();
    const ZIMCrvLimits limits = edge->GetLimits();
    if (curve->EvalPoint(curve->FindNearestParam(iPoint, limits)).DistanceTo(iPoint) <= iTolerance) found.Append(edge);
  }
  if (found.Size() == 1) return found[1];
  std::ostringstream text;
  text << (found.Size() == 0 ? "no" : std::to_string(found.Size())) << " edges through (" << iPoint.GetX() << ' '
       << iPoint.GetY() << ' ' << iPoint.GetZ() << ')';
  throw std::runtime_error(text.str());
}

ZIMBody* RunDynFillet(const FilletRequest& iRequest, double& oMilliseconds) {
  return RunFilletOperator(iRequest, oMilliseconds, true);
}

ZIMBody* RunFilletOperator(const FilletRequest& iRequest, double& oMilliseconds, bool iTrueMultiRibbon) {
  std::vector<ZIMDynEdgeFilletRibbon> ribbons;
  ribbons.reserve(iRequest.ribbons.size());
  for (const RibbonRequest& ribbon : iRequest.ribbons) {
    ribbons.emplace_back(ribbon.edges, std::vector<ZIMDynFilletRadius>{ZIMDynFilletRadius(ribbon.radius)},
                         ZIMBody::ZIMPropagationTypePr3::kTangency);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::unique_ptr<ZIMDynFillet> fillet =
      ZIMCreateDynFillet(iRequest.factory, iRequest.data, iRequest.input, iTrueMultiRibbon);
  for (const ZIMDynEdgeFilletRibbon& ribbon : ribbons) fillet->Append(&ribbon);
  if (const int answer = fillet->Run(); answer != 0) {
    throw std::runtime_error("the fillet's Run answered " + std::to_string(answer));
  }
  ZIMBody* result = fillet->GetResult();
  oMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return result;
}

void SwitchRibbonChecksOn() {
  ZIMTopRibObject::SetCheckOption(1);
  ZIMQRXOutput::GetOut().SetSink(&std::cerr);
}

CaseOutcome ExecuteCase(const FilletCase& iCase, const CaseOptions& iOptions) {
  return CaseWorker(iCase, iOptions).Execute();
}
