#pragma once

#include <memory>
#include <vector>

#include "relimitation/operator/ZIMFilletRlmPunchVertex.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"

/// The end vertices of one fillet relimitation that is punched through. Each vertex gets a planar ribbon maker in
/// punch mode, whose ending shell CreateJunctionShell makes: it pairs the maker's initial vertex with its partner on
/// the other side of the fillet and makes the junction plane between them, through the punch's shell function; the
/// maker then takes the partner's contact as its exit. Every vertex takes part in at most one junction.
///
/// The shell function is one for the whole process: CreateShellForPunch after each construction, or the caller's after
/// SetEndingShellFunction. Punches must not be used by two threads at once. The punch owns its vertices; positions
/// count from 1, and one out of range is a fatal assertion.
class ZIMFilletRlmPunch : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMFilletRlmPunch);

  /// Makes the junction shell between the two ends (see ZIMPunchShellFunction).
  using ShellFunction = ZIMPunchShellFunction;

  /// A missing body or configuration is reported, and the punch then holds nothing. Resets the shell function.
  ZIMFilletRlmPunch(ZIMBody* iSupportBody, ZIMSoftwareConfiguration* iConfig);
  ZIMFilletRlmPunch(const ZIMFilletRlmPunch&) = delete;
  ZIMFilletRlmPunch& operator=(const ZIMFilletRlmPunch&) = delete;
  ~ZIMFilletRlmPunch() override;

  // ---- Vertices

  void Append(std::unique_ptr<ZIMFilletRlmPunchVertex> iVertex);
  /// A vertex of the punch's body and configuration.
  void Append(const ZIMSupContact& iContact, const ZIMMathVector& iLocalCuttingDirection, int iTag,
              std::unique_ptr<ZIMPlanarRibMaker> iMaker, const ZIMListPtrZIMFace& iSnappingFaces,
              int iSupportOrientation);
  int GetNbContacts() const { return static_cast<int>(_Vertices.size()); }
  ZIMRlmRib* GetCurrentRlmRib(int iIndex, int& oDirection) const;
  void SetCurrentRlmRib(int iIndex, ZIMRlmRib* iRib, int iDirection);
  const ZIMSupContact& GetSupContact(int iIndex) const;
  void GetPlanarRibMaker(int iIndex, ZIMPlanarRibMaker*& oMaker, ZIMListPtrZIMFace& oFaces, int& oOrientation) const;
  std::unique_ptr<ZIMPlanarRibMaker> CleanPlanarRibMaker(int iIndex);
  void DeletePlanarRibMaker(int iIndex);
  /// Marks the vertex as to be ignored.
  void VertexShouldBeIgnored(int iIndex);
  bool ShouldIgnoreVertex(int iIndex) const;
  bool GetIsOnFreeBrdr(int iIndex) const;
  /// The contact of the partner that the last junction found; none found is a fatal assertion.
  const ZIMSupContact& GetLastConnectedVertex() const;
  /// Whether more than two vertices, this one included, run on the same scar.
  bool MultipleVerticesOnSameSupport(const ZIMFilletRlmPunchVertex* iVertex) const;

  // ---- Shells

  /// The caller's shell function for every punch; the data is kept and never read. No direction test from then on.
  void SetEndingShellFunction(ShellFunction iFunction, void* iData);
  /// The planar ribbon maker's ending-shell function in punch mode; its context is the punch. No, or two, initial
  /// vertices, no partner, a partner too near, or two partners at one distance throw kCodeBadPosition after a trace.
  static ZIMEndingShell CreateJunctionShell(ZIMSoftwareConfiguration* iConfig, void* iPunch, const ZIMMathPoint& iPoint,
                                            const ZIMMathVector& iFirstDirection, const ZIMMathVector& iSecondDirection,
                                            int iTag, bool iBackwards, ZIMBody* iSupportBody, ZIMBody* iEndingBody);
  /// The default shell function: the plane through the initial vertex spanned by the first direction and the normal
  /// sum, within the support body's box. Parallel vectors throw kCodeBadPosition.
  static ZIMEndingShell CreateShellForPunch(ZIMSoftwareConfiguration* iConfig, void* iContext, ZIMBody* iSupportBody,
                                            ZIMBody* iEndingBody, ZIMVertex* iInitialVertex,
                                            ZIMCell* iInitialReachedLink, ZIMVertex* iInitialReachedVertex,
                                            ZIMVertex* iExitVertex, ZIMCell* iExitReachedLink,
                                            ZIMVertex* iExitReachedVertex, const ZIMMathVector& iFirstDirection,
                                            const ZIMMathVector& iNormalSum);

  /// Every vertex's display.
  void Display(int iRed, int iGreen, int iBlue, ZIMListPtrZIMGeometry* ioShown) override;

 private:
  ZIMBody* _SupportBody = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  std::vector<std::unique_ptr<ZIMFilletRlmPunchVertex>> _Vertices;
  /// The partner found by the last junction, from 1; 0 for none.
  int _LastConnectedIndex = 0;
  /// Given with the caller's shell function.
  void* _Data = nullptr;
  /// The junction asks for the direction test: on below a level, and when several vertices share a scar.
  bool _UsesDirectionTest = false;
  bool _HasCallerFunction = false;
};
