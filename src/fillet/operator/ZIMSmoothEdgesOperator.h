#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXVirtual.h"
#include "topology/topology_types.h"

class ZIMDynEdgeFilletRibbon;
class ZIMDynFillet;
class ZIMDynFilletRadius;
class ZIMTopData;

/// Makes the fillet operator that ZIMSmoothEdgesOperator runs: factory, topological data, body, flag.
using ZIMDynFilletCreator = std::unique_ptr<ZIMDynFillet> (*)(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*, bool);

/// Rounds, with radius 1, the edges of a set of faces where they do not meet tangent-continuously. The faces, with
/// their orientations, are grouped into temporary shells, the tangency gap check finds the sharp edges of those shells,
/// and each such edge is filleted as a ribbon of its own by the fillet operator that the caller's creator makes (on
/// the body given, with the limiting elements given).
///
/// It refers to the factory, the configuration, the journal and the bodies; the fillet operator and the radius and
/// ribbon specifications exist only during Run, which leaves none behind. Exported: made by callers outside the
/// library.
///
/// The creator's operator is its caller's. Run gives its diagnosis, when there is one, as a value (diagnoses are
/// handles); the operator owns the radius and ribbon specifications it makes during Run.
class ZIMSmoothEdgesOperator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmoothEdgesOperator);

  /// Without faces and without limiting elements.
  ZIMSmoothEdgesOperator(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal,
                         ZIMBody* iBody, ZIMDynFilletCreator iCreator);
  ZIMSmoothEdgesOperator(const ZIMSmoothEdgesOperator&) = delete;
  ZIMSmoothEdgesOperator& operator=(const ZIMSmoothEdgesOperator&) = delete;
  virtual ~ZIMSmoothEdgesOperator();

  // ---- Input

  /// A limiting element: a shell of a body, and the side (+1 or -1) to keep. A null body or domain, a domain that is
  /// not a shell, or another side is the input error "TopOpInPartingCannotBeUsed_ERR_6105".
  void AddLimiting(ZIMBody* iBody, ZIMDomain* iDomain, short iSide);
  /// Faces whose sharp edges are to be rounded, with their orientations, same index.
  void Add(const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iOrientations);

  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  ZIMQRXJournalList* GetJournal() const { return _Journal; }

  // ---- Running

  /// The filleted body, or null when no edge was to be rounded or an input is missing (reported). A gap found without
  /// error comes back in oDiagnosis ("TopOpInTangencyMaxGapDetection_ERR_5013"), which is empty otherwise. A platform
  /// error while finding the edges or filleting is thrown on as the input error
  /// "TopOpInTangencyMaxGapDetection_ERR_5013", with the search's diagnosis attached.
  ZIMBody* Run(std::optional<ZIMQRXDiagnosis>& oDiagnosis);

 private:
  /// The edges of the temporary shells of the faces that are not tangent-continuous, and a diagnosis located on them
  /// when the check made one. The temporary body is removed from the factory in every case.
  void FindEdgesToSmooth(ZIMListPtrZIMEdge& oEdges, std::optional<ZIMQRXDiagnosis>& oDiagnosis);
  /// 1.0 for every edge.
  void ComputeFilletRadius(const ZIMListPtrZIMEdge& iEdges, std::vector<double>& oRadii);
  /// One ribbon per edge with its radius, the limiting elements, and the fillet's result; null without edge or without
  /// fillet operator.
  ZIMBody* ComputeSmoothBodyWithFillet(const ZIMListPtrZIMEdge& iEdges, const std::vector<double>& iRadii);
  /// Deletes the specifications and the fillet operator.
  void CleanFilletRelatedData();

  ZIMGeoFactory* _Factory;
  ZIMSoftwareConfiguration* _Config;
  ZIMQRXJournalList* _Journal;
  ZIMBody* _Body;
  /// One entry per limiting element, in the three lists.
  ZIMListPtrZIMBody _LimitingBodies;
  ZIMListPtrZIMShell _LimitingShells;
  ZIMRawCollint _LimitingSides;
  ZIMListPtrZIMFace _Faces;
  ZIMRawCollint _FaceOrientations;
  ZIMDynFilletCreator _FilletCreator;
  std::unique_ptr<ZIMDynFillet> _Fillet;
  std::vector<std::unique_ptr<ZIMDynFilletRadius>> _Radii;
  std::vector<std::unique_ptr<ZIMDynEdgeFilletRibbon>> _Ribbons;
};
