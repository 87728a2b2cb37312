/*
 * Records the calls made on a base healing as lines of text, which a test can compare with lines
 * built by Line. A Registration puts Create behind the library's creation function, and the
 * healings made there write through Note into one log. The body itself is never healed: Run copies
 * the one last given, and GetResult answers that copy, or null before Run.
 */
#pragma once

#include <string>
#include <vector>

#include "base/process_services.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topops/ZIMBaseHealing.h"
#include "topops/body_builders.h"

/// A base healing that notes what it is asked, naming objects by their tags, and answers a plain copy of its body.
class LoggingBaseHealing final : public ZIMBaseHealing {
 public:
  // Shared by all instances, so the lines of several healings stand in one list in the order of
  // the calls. A new Registration empties it but leaves lastBody as it was.
  static inline std::vector<std::string> log;
  static inline ZIMBody* lastBody = nullptr;

  /// Makes it the application's base healing for as long as it lives, and empties the log.
  struct Registration {
    Registration() {
      log.clear();
      ZIMRegisterFunction<ZIMBaseHealingCreator>(kBaseHealingLibrary, "ZIMCreateBaseHealing", Create);
    }
    ~Registration() { ZIMRegisterFunction(kBaseHealingLibrary, "ZIMCreateBaseHealing", nullptr); }
  };

  // Creation leaves no line and does not touch lastBody; SetBodyToHeal does both.
  explicit LoggingBaseHealing(ZIMBody* iBody) : _Body(iBody) {}

  void SetBodyToHeal(ZIMBody* iBody) override {
    lastBody = _Body = iBody;
    Note("body");
  }
  void SetGlobalMode(short iMode) override { Note("global", iMode); }
  void SetMaxG0Tolerance(double iLength) override { Note("max G0", iLength); }
  void SetMaxG1Tolerance(double iDegrees) override { Note("max G1", iDegrees); }
  void SetG1Tolerance(double iDegrees) override { Note("G1", iDegrees); }
  void SetSharpnessTolerance(double iDegrees) override { Note("sharpness", iDegrees); }
  void AddG1ScarEdge(ZIMEdge* iEdge, short iDeclared) override { Note("scar", iEdge->GetTag(), iDeclared); }
  void SetFace(ZIMFace* iFace, bool iGeometryFree, bool iTypeFree) override {
    Note("face", iFace->GetTag(), iGeometryFree, iTypeFree);
  }
  void KeepEdgeSharpness(ZIMEdge* iEdge, short iDeclared) override { Note("keep", iEdge->GetTag(), iDeclared); }
  int SetAdjustPCurve(short iMode) override {
    // A negative mode leaves no line, though the answer is 0 either way.
    if (iMode >= 0) Note("adjust", iMode);
    return 0;
  }
  void Run() override {
    _Result = ZIMCreatePlacedCopy(_Body, {});
    Note("run");
  }
  ZIMBody* GetResult() override { return _Result; }
  int GetMaxDeformationOnEdge(ZIMEdge*, double& oDeformation) override {
    oDeformation = 0;
    return 0;
  }

  /// A line of the log.
  template <class... Values>
  static std::string Line(std::string iCall, Values... iValues) {
    ((iCall += ' ', iCall += std::to_string(iValues)), ...);
    // A double shows six decimals and a bool 0 or 1: "face" with 12, true, false gives "face 12 1
    // 0", and "G1" with 0.5 gives "G1 0.500000".
    return iCall;
  }

 private:
  static ZIMBaseHealing* Create(ZIMGeoFactory*, const ZIMTopData&, ZIMBody* iBody) {
    return new LoggingBaseHealing(iBody);
  }
  template <class... Values>
  static void Note(const char* iCall, Values... iValues) {
    log.push_back(Line(iCall, iValues...));
  }

  ZIMBody* _Body;
  ZIMBody* _Result = nullptr;
};
