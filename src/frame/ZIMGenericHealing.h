#pragma once

#include <memory>

#include "topops/ZIMBaseHealing.h"
#include "topops/ZIMExtTopOperator.h"

class ZIMGenHealOpeImp;

/// Heals the position (G0) and tangency (G1) defects of a shell with the topological healing and a base healing, which
/// the application supplies: without one, `Run` raises "TopOpIntBadTopology".
///
/// With G1 scar edges the healing is local, and wholly the base healing's. In the global G0 mode the topological
/// healing comes first, and the base healing gets the edges that it leaves open. The operations marked as restricted
/// raise "TopOpIntBadTopology" unless the debug switch "HealGen_DbgMode" is "Yes".
class ZIMGenericHealing final : public ZIMTopOperatorFront {
 public:
  static constexpr short kGlobalG0 = 0;
  /// Restricted.
  static constexpr short kGlobalG1 = 1;

  ZIMGenericHealing(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                    std::unique_ptr<ZIMGenHealOpeImp> iImplementation);

  // Each of these three is taken once, and comes before what needs it.

  void SetBaseHealing(std::unique_ptr<ZIMBaseHealing> iBaseHealing);
  void SetBodyToHeal(ZIMBody* iBody);
  void SetShellToHeal(ZIMShell* iShell);

  void SetFreezeOff();
  void SetGlobalHealing(short iMode);
  /// Recorded only. A value below the resolution raises.
  void SetEdgeGapTriggerValue(double iGap);
  void SetMaxG0Tolerance(double iLength);
  void SetMaxG1Tolerance(double iDegrees);

  /// An edge outside the shell, or one that has a role already, is ignored.
  void AddG1ScarEdge(ZIMEdge* iEdge);
  void KeepEdgeSharpness(ZIMEdge* iEdge);

  // These answer -1 without a base healing.

  int SetFace(ZIMFace* iFace, bool iGeometryFree, bool iTypeFree);
  int SetFace(const ZIMListPtrZIMFace& iFaces, bool iGeometryFree, bool iTypeFree);
  int SetAdjustPCurve(short iMode);
  int GetMaxDeformationOnEdge(ZIMEdge* iEdge, double& oDeformation);

  // Restricted

  void SetG1Tolerance(double iDegrees);
  void SetSharpnessTolerance(double iDegrees);

  // Restricted, and without effect where they are allowed: they answer -1 or false.

  void AddG0ScarEdge(ZIMEdge* iEdge);
  void AddG0ScarVertex(ZIMVertex* iVertex);
  void AddFrozenEdge(ZIMEdge* iEdge);
  double G0MaxError();
  double G1MaxError();
  bool IsSatisfied();
  int G0MaxError(ZIMEdge* iEdge, double& oError);
  int G1MaxError(ZIMEdge* iEdge, double& oError);
  int IsSatisfied(ZIMEdge* iEdge, bool& oIsSatisfied);
  int SetFace(unsigned iSurfaceType, bool iGeometryFree, bool iTypeFree);
  int SetCanonic(bool iGeometryFree, bool iTypeFree);
  int Add(ZIMVertex* iVertex, ZIMEdge* iEdge, short iContinuity);
  int SetVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, short iContinuity);
  int GetSharpEdges(ZIMListPtrZIMEdge& oEdges);

 private:
  ZIMGenHealOpeImp& Imp() const;
};

/// The body and the shell may be given later. A null factory raises "TopOpIntRibbonInternalError".
std::unique_ptr<ZIMGenericHealing> ZIMCreateGenericHealing(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                           ZIMBody* iBody, ZIMShell* iShell);

/// A new base healing from the creator that the application has registered; null when it has registered none.
/// The body may be null. A null factory raises "TopOpIntRibbonInternalError".
std::unique_ptr<ZIMBaseHealing> ZIMGetBaseHealing(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody);
