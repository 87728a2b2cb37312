#pragma once

#include <memory>

#include "frame/ZIMSupContact.h"
#include "frame/ZIMTopRibObject.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "ribbon/model/ribbon_types.h"

class ZIMPlanarRibMaker;
class ZIMRlmRib;

/// One end vertex of a fillet relimitation that is punched through: the end's contact, the point of its vertex on the
/// contact's face with that face's oriented normal, the local cutting direction, and the planar ribbon maker that
/// closes the end. Two vertices of equal tags never connect; once connected, both are inactive.
///
/// It owns its maker until a caller takes it (CleanPlanarRibMaker), and refers to the ribbons and cells without
/// owning them.
class ZIMFilletRlmPunchVertex : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMFilletRlmPunchVertex);

  /// A contact whose base cell is no face throws kCodeBadPosition.
  ZIMFilletRlmPunchVertex(ZIMBody* iSupportBody, ZIMSoftwareConfiguration* iConfig, const ZIMSupContact& iContact,
                          const ZIMMathVector& iLocalCuttingDirection, int iTag,
                          std::unique_ptr<ZIMPlanarRibMaker> iMaker, const ZIMListPtrZIMFace& iSnappingFaces,
                          int iSupportOrientation);
  ZIMFilletRlmPunchVertex(const ZIMFilletRlmPunchVertex&) = delete;
  ZIMFilletRlmPunchVertex& operator=(const ZIMFilletRlmPunchVertex&) = delete;
  /// Deletes the maker it still owns.
  ~ZIMFilletRlmPunchVertex() override;

  // ---- Pairing

  /// Active, of that tag (any tag for 0), and within the tolerance of the point.
  bool Match(const ZIMMathPoint& iPoint, int iTag, double iTolerance) const;
  /// Both current relimitation ribbons exist and have the same scar number.
  bool Match(const ZIMFilletRlmPunchVertex* iOther) const;
  /// Both active with different tags, not both on a free border, and with iDirectionTest each ahead of the other
  /// along its local cutting direction; oDistance gets the distance between the points.
  bool CanBeConnected(const ZIMFilletRlmPunchVertex* iOther, double& oDistance, double iTolerance,
                      bool iDirectionTest) const;
  /// The chord to the other's point and the sum of the oriented normals; both vertices become inactive. From a level
  /// on, a vertex without support orientation throws kCodeBadPosition.
  bool Connect(ZIMFilletRlmPunchVertex* ioOther, ZIMMathVector& oChord, ZIMMathVector& oNormalSum);

  // ---- The planar ribbon maker

  void GetPlanarRibMaker(ZIMPlanarRibMaker*& oMaker, ZIMListPtrZIMFace& oFaces, int& oOrientation) const;
  /// Hands the maker over, and forgets its faces and orientation.
  std::unique_ptr<ZIMPlanarRibMaker> CleanPlanarRibMaker();
  /// Deletes the maker, and forgets its faces and orientation.
  void DeletePlanarRibMaker();

  // ---- State

  const ZIMSupContact& GetContact() const { return _Contact; }
  ZIMVertex* GetVertex() const { return _EndVertex; }
  const ZIMMathPoint& GetPoint() const { return _Point; }
  const ZIMMathVector& GetLocalCuttingDirection() const { return _LocalCuttingDirection; }
  /// The relimitation ribbon that runs from this end, and its direction.
  void SetCurrentRlmRib(ZIMRlmRib* iRib, int iDirection);
  ZIMRlmRib* GetCurrentRlmRib(int& oDirection) const;
  /// Where the relimitation of this end arrived.
  void SetContact(ZIMVertex* iVertex, ZIMCell* iLinkCell);
  ZIMVertex* GetContactVertex() const { return _ReachedVertex; }
  ZIMCell* GetContactLink() const { return _ReachedLink; }
  void SetShouldBeIgnored() { _ShouldBeIgnored = true; }
  bool GetShouldBeIgnored() const { return _ShouldBeIgnored; }
  void SetIsOnFreeBrdr(bool iIsOn) { _IsOnFreeBorder = iIsOn; }
  bool GetIsOnFreeBrdr() const { return _IsOnFreeBorder; }

  /// The point and the two directions from it, in the colour.
  void Display(int iRed, int iGreen, int iBlue, ZIMListPtrZIMGeometry* ioShown) override;

 private:
  ZIMSupContact _Contact;
  ZIMMathPoint _Point;
  ZIMMathVector _Normal{1, 0, 0};
  ZIMMathVector _LocalCuttingDirection;
  int _Tag;
  bool _IsActive = true;
  std::unique_ptr<ZIMPlanarRibMaker> _Maker;
  ZIMListPtrZIMFace _SnappingFaces;
  int _SupportOrientation;
  ZIMRlmRib* _CurrentRib = nullptr;
  int _CurrentDirection = 0;
  ZIMVertex* _EndVertex = nullptr;
  ZIMVertex* _ReachedVertex = nullptr;
  ZIMCell* _ReachedLink = nullptr;
  bool _ShouldBeIgnored = false;
  bool _IsOnFreeBorder = false;
  /// Kept only from the level that corrects the punch skin's orientation.
  ZIMSoftwareConfiguration* _Config = nullptr;
};
