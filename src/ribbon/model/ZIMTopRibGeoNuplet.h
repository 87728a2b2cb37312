#pragma once

#include <optional>
#include <span>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathSet.h"
#include "math/ZIMMathVector2D.h"
#include "ribbon/model/ribbon_types.h"

class ZIMBlendGeoNuplet;
class ZIMIntRibGeoNuplet;

/// The geometry of a section: one point or curve per support, which each family supplies.
///
/// All the sections cut from one geometric solution share it, and the last of them to let go deletes it. Its tracks
/// count from 0: track k lies on support k + 1.
class ZIMTopRibGeoNuplet : public ZIMTopRibObject {
 public:
  /// A run of consecutive points that coincide, by their indices from 0, and the parameter that stands for them on the
  /// track of the first.
  struct Coincidence {
    int first = 0;
    int last = 0;
    ZIMCrvParam middle;
  };

  /// Where one end of one track must go.
  struct EndDeformation {
    std::optional<ZIMCrvParam> onTrack;
    std::optional<ZIMSurParam> target;
    std::optional<ZIMCrvParam> onEdgeCurve;
    std::optional<ZIMMathVector2D> tangent;
  };

  ZIMTopRibGeoNuplet() = default;
  /// The geometry as one of these families, or null: what a dynamic_cast answers, read from the geometry.
  virtual ZIMBlendGeoNuplet* GetAsBlendGeoNuplet() { return nullptr; }
  virtual ZIMIntRibGeoNuplet* GetAsIntRibGeoNuplet() { return nullptr; }
  /// Takes the model's settings and links. It has no user, and cloning is off.
  explicit ZIMTopRibGeoNuplet(const ZIMTopRibGeoNuplet* iModel);
  ZIMTopRibGeoNuplet(const ZIMTopRibGeoNuplet&) = delete;
  ZIMTopRibGeoNuplet& operator=(const ZIMTopRibGeoNuplet&) = delete;
  /// Cuts the neighbours' links to it. Users that remain are reported.
  ~ZIMTopRibGeoNuplet() override;

  void AddUser() { ++_NbUsers; }
  void RemoveUser() { --_NbUsers; }
  int GetNbOfUsers() const { return _NbUsers; }

  // Tracks

  /// The number of tracks.
  virtual int GetDimension() const = 0;
  /// A point or a curve.
  virtual ZIMGeometry* GetTrack(int iTrack) = 0;
  virtual void SetTrack(int iTrack, ZIMGeometry* iGeometry) = 0;
  /// kVertexDimension for a point, kEdgeDimension for a curve.
  virtual short GetTrackDimension(int iTrack) = 0;
  /// The track's p-curve on its support, when the family keeps one.
  virtual ZIMPCurve* GetReference(int /*iTrack*/) { return nullptr; }
  /// The track on which places are compared.
  virtual int GetSuppReference() { return 0; }
  /// The parameter at that end of the common direction, when the family records one. It stays the object's.
  virtual const ZIMCrvParam* GetEndParam(int /*iTrack*/, int /*iEnd*/) { return nullptr; }
  /// The parameters of a curve track at both ends of the common direction: those recorded, else the curve's limits.
  void GetParamsForInclusionTest(int iTrack, ZIMCrvParam& oStart, ZIMCrvParam& oEnd);

  // Orientations

  /// +1 when the track's curve runs in the common direction of the tracks.
  virtual short GetTrackOrientation(int /*iTrack*/) { return 1; }
  /// +1 when the ribbon runs in the common direction; kNoOrientation until it is known.
  virtual short GetCommonTrackOrientation() { return _CommonTrackOrientation; }
  virtual void SetCommonTrackOrientation(short iOrientation) { _CommonTrackOrientation = iOrientation; }
  /// The side of the common direction, about the support's normal, on which the ribbon's surface lies; neither +1 nor
  /// -1 when the track has none.
  virtual int GetSide(int iTrack) = 0;
  /// Whether a solution without common orientation may also be tried the other way round.
  bool EnableCloning() const { return _IsCloningEnabled; }
  void SetEnableCloning(bool iIsEnabled) { _IsCloningEnabled = iIsEnabled; }

  // Places along the section

  /// The parameter on track iTo of the place that iParam has on track iFrom. In the base, all share one parameter.
  virtual void GetPointOnTrack(int iFrom, const ZIMCrvParam& iParam, int iTo, ZIMCrvParam& oParam);
  /// Whether two parameters, each on its track, are one place.
  virtual bool IsEqual(const ZIMCrvParam& iParam1, int iTrack1, const ZIMCrvParam& iParam2, int iTrack2);
  /// Whether two vertices are one, or stand on one and the same vertex.
  static bool IsEqual(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex1, ZIMVertex* iVertex2);
  /// Whether the track is a point, or shorter than the resolution between the two parameters.
  bool IsDegenerate(ZIMSoftwareConfiguration* iConfig, int iTrack, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd);
  /// The runs of coinciding points in a sequence. Point j is iParams[j] on track iTracks[j], and has the vertex
  /// iVertices[j + 1]; it is skipped when that track is negative. Two points of one track never coincide.
  virtual std::vector<Coincidence> AnalyzeParams(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                                 std::span<const ZIMCrvParam> iParams,
                                                 const ZIMListPtrZIMVertex& iVertices, std::span<const int> iTracks);

  // Neighbours in one geometric solution, which are not owned. An odd side says that the neighbour is joined by its end
  // of the same name, an even one by its other end. A link to itself is refused.

  virtual ZIMTopRibGeoNuplet* GetStartLink(int& oSide);
  virtual ZIMTopRibGeoNuplet* GetEndLink(int& oSide);
  virtual void SetStartLink(ZIMTopRibGeoNuplet* iNeighbour, int iSide);
  virtual void SetEndLink(ZIMTopRibGeoNuplet* iNeighbour, int iSide);

  // What the computation found

  virtual bool IsClosed() { return _IsClosed; }
  void SetClosed() { _IsClosed = true; }
  /// Any end other than -1 and +1 has no fold, and gets none.
  virtual bool HasFold(int iEnd) { return IsADirection(iEnd) && _HasFold[iEnd]; }
  virtual void SetFold(int iEnd);
  /// The tool's contacts that the solution starts from and stops at, or kNoContact.
  int GetIndexOfUsedInit() const { return _UsedInit; }
  void SetIndexOfUsedInit(int iContact) { _UsedInit = iContact; }
  int GetIndexOfUsedExit() const { return _UsedExit; }
  void SetIndexOfUsedExit(int iContact) { _UsedExit = iContact; }

  // Services of some families

  /// Moves the ends of the tracks, one entry per track, and answers the family's status. The base throws
  /// kCodeNoDeformation.
  virtual int Deform(const std::vector<ZIMPerEnd<EndDeformation>>& iTracks);
  /// On which side of the track the support turns, seen along the direction; false when that is not known.
  virtual bool AnalyzeConvexity(const ZIMMathDirection& /*iDirection*/, const ZIMCrvParam& /*iParam*/,
                                int& /*oConvexity*/, short& /*oOrientation*/) {
    return false;
  }
  /// The gap of every track that follows from the given gaps of some; false when the family cannot tell.
  virtual bool ComputeMaxGap(const ZIMMathSetOfLongs& /*iTracks*/, const std::vector<ZIMCrvParam>& /*iParams*/,
                             const ZIMMathSetOfVectors& /*iPoints*/, const ZIMMathSetOfVectors& /*iTangents*/,
                             const ZIMMathSetOfVectors& /*iNormals*/, ZIMRawColldouble& /*oGaps*/) {
    return false;
  }

  void Dump(ZIMQRXOutput& ioOut) override;
  void Check() override;

 private:
  struct Link {
    ZIMTopRibGeoNuplet* neighbour = nullptr;
    int side = -1;
  };

  void SetLink(int iEnd, ZIMTopRibGeoNuplet* iNeighbour, int iSide);

  int _NbUsers = 0;
  short _CommonTrackOrientation = kNoOrientation;
  int _UsedInit = kNoContact;
  int _UsedExit = kNoContact;
  ZIMPerEnd<Link> _Links;
  /// Those that link to this one, once per link.
  ZIMListPtrZIMTopRibGeoNuplet _LinkedFrom;
  ZIMPerEnd<bool> _HasFold;
  bool _IsClosed = false;
  bool _IsCloningEnabled = false;
};

/// A geometry of the family, or null for null or a geometry of another family.
inline ZIMBlendGeoNuplet* ToBlendGeoNuplet(ZIMTopRibGeoNuplet* iGeometry) {
  return iGeometry ? iGeometry->GetAsBlendGeoNuplet() : nullptr;
}
inline ZIMIntRibGeoNuplet* ToIntRibGeoNuplet(ZIMTopRibGeoNuplet* iGeometry) {
  return iGeometry ? iGeometry->GetAsIntRibGeoNuplet() : nullptr;
}
inline const ZIMIntRibGeoNuplet* ToIntRibGeoNuplet(const ZIMTopRibGeoNuplet* iGeometry) {
  return ToIntRibGeoNuplet(const_cast<ZIMTopRibGeoNuplet*>(iGeometry));
}
