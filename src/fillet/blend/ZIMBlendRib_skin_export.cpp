// The skin export of a fillet ribbon: the part not yet exported at each end, cut into pieces of one geometric section,
// becomes faces; twisted pieces go to the untwist object, and pieces to be filled to the fill export.

#include <array>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// A run of sections to be exported by a filling surface, and the end whose smart end it belongs to (0: none).
struct FillZone {
  int first = 0;
  int last = 0;
  double tolerance1 = 0;
  double tolerance2 = 0;
  int end = 0;
};

/// A run of sections of one geometric section and one parameter range, to be turned into faces.
struct Piece {
  ZIMBlendGeoNuplet* geometry = nullptr;
  ZIMCrvParam start;
  ZIMCrvParam end;
  int refSupport = 0;
  int first = 0;
  int last = 0;
  std::array<int, 2> bounds{};
  std::array<int, 2> sides{};
};

struct IndexPair {
  int first = 0;
  int last = 0;
};

}  // namespace

/// The working data of the export of one end.
class ZIMBlendRib::SkinExport {
 public:
  SkinExport(ZIMBlendRib& ioRib, ZIMShell* iShell, ZIMQRXJournalList* iJournal, short iOrientation, bool iTrimToInside,
             ZIMTopRibPropagation iPropagation, ZIMFillFunction iFillFunction)
      : rib(ioRib),
        shell(iShell),
        journal(iJournal),
        orientation(iOrientation),
        trimToInside(iTrimToInside),
        propagation(iPropagation),
        fillFunction(iFillFunction) {}

  void Run();

 private:
  /// False when geometry is missing: what was made stays, the end is not recorded, and the caller is told.
  bool ExportEnd(int iDir);
  void RunSmartEnds();
  bool CutIntoPieces();
  void ConnectTransitionRuns();
  void CreatePieceFaces();
  void ExportFillZones();
  ZIMFillFunction FillFunction() const;

  ZIMBlendRib& rib;
  ZIMShell* shell;
  ZIMQRXJournalList* journal;
  short orientation;
  bool trimToInside;
  ZIMTopRibPropagation propagation;
  ZIMFillFunction fillFunction;

  ZIMBlendMacroTool* macroTool = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;

  // Of the end being exported
  int first = 0;
  int last = 0;
  std::array<int, 2> bounds{};
  std::array<int, 2> sides{};
  int wrapIndex = 0;
  int wrapNeighbour = 0;
  std::vector<FillZone> fillZones;
  std::vector<Piece> pieces;
  std::vector<IndexPair> transitionRuns;
};

void ZIMBlendRib::ExportSkinBlend(ZIMShell* iShell, ZIMQRXJournalList* iJournal, short iOrientation, bool iTrimToInside,
                                  ZIMTopRibPropagation iPropagation, ZIMFillFunction iFillFunction) {
  SkinExport(*this, iShell, iJournal, iOrientation, iTrimToInside, iPropagation, iFillFunction).Run();
}

ZIMFillFunction ZIMBlendRib::SkinExport::FillFunction() const {
  if (fillFunction) return fillFunction;
  ZIMBlendParams* params = rib.GetSkinOptions(true);
  return params ? params->GetReconfigFillFunction() : nullptr;
}

void ZIMBlendRib::SkinExport::Run() {
  macroTool = Required(rib.GetBlendMacroTool());
  config = rib.GetSoftwareConfiguration();
  rib.FixDegeneratedTracks(0, 0, false);
  rib._Skin = shell;

  // Twists are split only outside what an earlier export made faces for.
  if (propagation == ZIMTopRibPropagation::kNormal || HasLevel(ZIMQRXVersionLevel_Fillet_UnTwist_Notch, config)) {
    const int exportedStart = rib._ExportedStart ? rib.GetNupletIndex(rib._ExportedStart) : 0;
    const int exportedEnd = rib._ExportedEnd ? rib.GetNupletIndex(rib._ExportedEnd) : 0;
    if (exportedStart && exportedEnd) {
      int from = exportedEnd + 1;
      int to = rib.GetSize();
      rib.SplitTwists(from, to);
      from = 1;
      to = rib.GetNupletIndex(rib._ExportedStart) - 1;
      rib.SplitTwists(from, to);
    } else {
      int from = 1;
      int to = rib.GetSize();
      rib.SplitTwists(from, to);
    }
  }

  for (const int dir : kBothEnds) {
    if (!ExportEnd(dir)) {
      // Geometry was missing: the faces of this end are unfinished, which is no success.
      ThrowRibbonInternalError();
    }
  }
}

bool ZIMBlendRib::SkinExport::ExportEnd(int iDir) {
  first = last = 0;
  bounds = {};
  fillZones.clear();
  pieces.clear();
  transitionRuns.clear();
  wrapIndex = wrapNeighbour = 0;

  int& bound = iDir == kAtStart ? bounds[1] : bounds[0];
  if (!rib.PartToExport(iDir, first, last, bound, true, true, true, 0, trimToInside, ZIMTopRibPropagation::kNormal,
                        propagation == ZIMTopRibPropagation::kCoarse))
    return true;

  if (rib._UnTwist && HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, config)) rib._UnTwist->Update();

  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2, config)) {
    int from = first;
    int to = last;
    if (macroTool->GetNbSurface() > 1) {
      if (to < rib.GetEndOfRib()) --to;
    } else if (from > rib.GetStartOfRib()) {
      --from;
    }
    rib.ComputeDataForHermetisationNew(kJointsOnCommonSupport | kJointsOnLink, from, to);
  } else if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation, config)) {
    rib.ComputeDataForHermetisation();
  }

  RunSmartEnds();

  sides = {};
  sides[iDir == kAtStart ? 1 : 0] = iDir;
  if (iDir == kAtStart) {
    if (bounds[1] >= 1) {
      wrapIndex = bounds[1] - 1;
      wrapNeighbour = bounds[1];
      bounds[1] = 0;
    }
    if (rib.IsClosed()) {
      if (wrapIndex != 0) {
        sides[0] = 1;
        bounds[0] = rib.GetEndOfRib();
      } else {
        wrapIndex = last;
        wrapNeighbour = first;
      }
    }
  } else if (rib.IsClosed()) {
    wrapIndex = last;
    wrapNeighbour = rib.GetStartOfRib();
  }

  if (!CutIntoPieces()) return false;
  ConnectTransitionRuns();
  CreatePieceFaces();
  ExportFillZones();
  rib.UpdateExportedPart(iDir, first, last);
  return true;
}

void ZIMBlendRib::SkinExport::RunSmartEnds() {
  for (const int side : kBothEnds) {
    const int slot = side == kAtStart ? 0 : 1;
    if (bounds[slot] != 0) continue;
    ZIMSmartRibEnd* end = rib._SmartRibEnd[side].get();
    if (!end) {
      rib._SmartRibEnd[side] = ZIMSmartRibEndCreate(&rib, side);
      end = rib._SmartRibEnd[side].get();
    }
    if (!end) continue;
    int& opposite = side == kAtStart ? bounds[1] : bounds[0];
    end->AddIndexToUpdate(first, kAtStart);
    end->AddIndexToUpdate(last, kAtEnd);
    end->AddIndexToUpdate(opposite, side);
    const int result = end->Run();
    first = end->GetUpdatedIndex(1);
    last = end->GetUpdatedIndex(2);
    opposite = end->GetUpdatedIndex(3);
    if (result == 0) {
      FillZone zone;
      zone.end = side;
      end->GetModifiedRange(zone.first, zone.last);
      fillZones.push_back(zone);
    } else {
      rib._SmartRibEnd[side].reset();
    }
  }
}

bool ZIMBlendRib::SkinExport::CutIntoPieces() {
  ZIMConnectPiece* previousPiece = nullptr;
  const bool innerTwistLevel = HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, config);
  const bool localTwistLevel = HasLevel(ZIMQRXVersionLevel_Fillet_LocalTwist, config) || innerTwistLevel;
  int cur = first;
  while (cur <= last) {
    int zoneEnd = cur;
    bool skipToNext = false;
    for (const FillZone& zone : fillZones) {
      if (zone.first <= cur && cur <= zone.last) {
        zoneEnd = zone.last;
        skipToNext = true;
        break;
      }
    }
    ZIMConnectPiece* connectPiece = nullptr;
    if (!skipToNext) {
      auto* geometry = static_cast<ZIMBlendGeoNuplet*>(rib.SameGeometry(cur, zoneEnd, kForward));
      if (!geometry) {
        ZIMQRXnull();
        return false;
      }
      if (zoneEnd > last) zoneEnd = last;
      rib.CutIfClosed(cur, zoneEnd, false);
      if (geometry->IsClosed()) rib._ToBeSimplified = true;

      if (!innerTwistLevel) {
        for (int i = cur; i <= zoneEnd; ++i) {
          int kind = 0;
          if (AsBlend(rib.GetNuplet(i))->IsTwisted(&kind) && kind == 0) {
            zoneEnd = i == cur ? cur : i - 1;
            break;
          }
        }
      }
      if (wrapIndex == zoneEnd) {
        sides[1] = -1;
        bounds[1] = wrapNeighbour;
      }

      ZIMCrvParam startParam;
      ZIMCrvParam endParam;
      int ref = 0;
      int refEnd = 0;
      rib.GetEndParam(kAtStart, cur, startParam, &ref);
      rib.GetEndParam(kAtEnd, zoneEnd, endParam, &refEnd);
      if (ref != refEnd) ThrowInternalError(kCodeBadArgument);

      // The connect piece is restricted once, to the stretch that the zones sharing it cover.
      connectPiece = geometry->GetConnectPiece();
      int j = cur;
      while (j + 1 <= rib.GetSize() && rib.GetNuplet(j + 1)->ReadGeoNuplet() &&
             static_cast<ZIMBlendGeoNuplet*>(rib.GetNuplet(j + 1)->ReadGeoNuplet())->GetConnectPiece() == connectPiece)
        ++j;
      if (connectPiece && connectPiece != previousPiece) {
        const int o = geometry->GetCommonTrackOrientation() * geometry->GetTrackOrientation(ref - 1);
        const int curve = connectPiece->GetInputOfSupport(ref - 1);
        if (j == zoneEnd) {
          if (localTwistLevel) connectPiece->Restrict(startParam, endParam, curve);
        } else {
          const int s = o == 1 ? 1 : -1;
          ZIMCrvParam low;
          ZIMCrvParam high;
          ZIMCrvParam jEnd;
          int support = 0;
          rib.GetEndParam(kAtEnd, j, jEnd, &support);
          if (support != ref) ThrowInternalError(kCodeBadArgument);
          if (s == 1) {
            low = startParam;
            high = jEnd;
          } else {
            high = startParam;
            low = jEnd;
          }
          const int from = s == 1 ? cur : cur + 1;
          const int to = s == 1 ? j - 1 : j;
          for (int k = from; k <= to; ++k) {
            ZIMCrvParam param;
            rib.GetEndParam(s, k, param, &support);
            if (support != ref) ThrowInternalError(kCodeBadArgument);
            if (param > high) {
              high = param;
              rib.GetEndParam(-s, k + s, low, &support);
              if (support != ref) ThrowInternalError(kCodeBadArgument);
            }
          }
          connectPiece->Restrict(low, high, curve);
        }
      }

      // A zone made only of transition sections creates no faces.
      int nbTransitions = 0;
      int firstTransition = 0;
      int lastTransition = 0;
      for (int k = cur; k <= zoneEnd; ++k) {
        if (!rib.GetNuplet(k)->IsTransition()) continue;
        if (nbTransitions && k != lastTransition + 1) ThrowInternalError(kCodeBadArgument);
        if (!nbTransitions) firstTransition = k;
        lastTransition = k;
        ++nbTransitions;
      }
      bool done = false;
      if (nbTransitions && firstTransition == cur && lastTransition == zoneEnd) {
        transitionRuns.push_back({cur, zoneEnd});
        if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, config) && bounds[1] != 0 && !pieces.empty() &&
            pieces.back().sides[1] == sides[1])
          pieces.back().bounds[1] = bounds[1];
        done = true;
      }

      if (!done) {
        if (!HasLevel(ZIMQRXVersionLevel_FilletKeepEdge_TwistLocalization, config))
          for (int k = cur; k <= zoneEnd; ++k) {
            auto* section = AsBlend(rib.GetNuplet(k));
            if (section->IsOnKeepEdge()) section->SetTwisted(ZIMBlendNuplet::kTwistNotComputed);
          }
        int kind = 0;
        bool twisted = false;
        for (int k = cur; k <= zoneEnd && !twisted; ++k) twisted = AsBlend(rib.GetNuplet(k))->IsTwisted(&kind);
        if (twisted) {
          if (!rib._UnTwist)
            rib._UnTwist = std::make_unique<ZIMTopRibUnTwist>(&rib, rib.GetSideToKeep(0));
          else if (!HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, config))
            rib._UnTwist->Update();
          rib._UnTwist->AddTwistedPart(cur, zoneEnd, kind);
          done = true;
        }
      }

      if (!done && HasLevel(ZIMQRXVersionLevel_Fillet_PointingDeformationDravonic, config) && FillFunction()) {
        try {
          ZIMGeoFactory* factory = Required(rib.GetFactory());
          const double tolA = factory->GetResolution();
          const double tolB = factory->GetResolution();
          if (!connectPiece) {
            ZIMQRXnull();
            return false;
          }
          double d1 = 0;
          double d2 = 0;
          if ((cur == first || zoneEnd == last) && connectPiece->GetPointingDistances(d1, d2)) {
            int curve = ref - 1;
            if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP3, config)) curve = connectPiece->GetInputOfSupport(ref - 1);
            ZIMMathSetOfPointsND points(2);
            if (connectPiece->NeedsFilling(startParam, endParam, curve, std::max(d1, tolA), std::max(d2, tolB),
                                           points) > 0) {
              fillZones.push_back({cur, zoneEnd, 2 * tolA + d1, tolB + d2, 0});
              done = true;
            }
          }
        } catch (const ZIMError&) {
          // The zone is then exported as a piece.
        }
      }

      if (!done) pieces.push_back({geometry, startParam, endParam, ref, cur, zoneEnd, bounds, sides});
    }

    previousPiece = connectPiece;
    cur = zoneEnd + 1;
    bounds[0] = zoneEnd;
    sides[0] = 1;
    bounds[1] = 0;
  }
  return true;
}

void ZIMBlendRib::SkinExport::ConnectTransitionRuns() {
  for (const IndexPair& run : transitionRuns) {
    int before = rib.GetAdjacentNupletIndex(kBackward, run.first, true);
    int after = rib.GetAdjacentNupletIndex(kForward, run.last, true);
    if (before && after)
      rib.ConnectNuplet(rib.GetNupletList(), kAtEnd, before, rib.GetNupletList(), kAtStart, after, nullptr);
    // The transition's edge tracks on faces are dropped, with their end points on the track curves.
    for (int k = run.first; k <= run.last; ++k) {
      ZIMTopRibNuplet* section = rib.GetNuplet(k);
      for (int support = 1; support <= section->GetDimension(); ++support) {
        auto* track = ZIMCast<ZIMEdge>(section->GetTrack(support));
        if (!track) continue;
        if (ZIMCast<ZIMFace>(section->GetSupp(support)->GetSuppCell())) {
          for (const int side : kBothEnds) {
            ZIMVertex* vertex = section->GetEndVertex(side, support);
            if (vertex && vertex->GetMacroPoint() && track->GetCurve())
              vertex->GetMacroPoint()->RemovePointsOn(track->GetCurve());
          }
        }
        section->SwapTrack(support, nullptr, nullptr, false);
      }
    }
  }
  // The pieces' neighbours skip the runs, once every run has lost its tracks.
  for (const IndexPair& run : transitionRuns) {
    for (Piece& piece : pieces) {
      if (piece.bounds[0] == run.last) {
        piece.bounds[0] = piece.sides[0] == 1 ? run.first - 1 : run.first + 1;
        while (rib.HasIndex(piece.bounds[0]) && rib.GetNuplet(piece.bounds[0])->AreAllTracksVertices())
          piece.bounds[0] += piece.sides[0] == 1 ? -1 : 1;
      }
      if (piece.bounds[1] == run.first) {
        piece.bounds[1] = piece.sides[1] != 1 ? run.last + 1 : run.last - 1;
        while (rib.HasIndex(piece.bounds[1]) && rib.GetNuplet(piece.bounds[1])->AreAllTracksVertices())
          piece.bounds[1] += piece.sides[1] != 1 ? 1 : -1;
      }
    }
  }
}

void ZIMBlendRib::SkinExport::CreatePieceFaces() {
  std::array<ZIMEdge*, 2> transEdges{};
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    Piece& piece = pieces[p];
    if (piece.first == 0 || piece.last == 0 || piece.first > piece.last) {
      transEdges[0] = nullptr;
      if (p + 1 < pieces.size()) pieces[p + 1].bounds[0] = 0;
      continue;
    }
    rib.CreateFaces(shell, piece.geometry, piece.start, piece.end, piece.refSupport, piece.first, piece.last,
                    piece.bounds, sides, transEdges, true, journal, orientation);
    transEdges[0] = transEdges[1];
    transEdges[1] = nullptr;
  }
}

void ZIMBlendRib::SkinExport::ExportFillZones() {
  for (const FillZone& zone : fillZones) {
    ZIMFillFunction function = FillFunction();
    if (!function) {
      ZIMQRXOutput::GetOut() << "ExportSkinBlend : Export by Fill failed (DRAVONIC FUNCTION NOT AVAILABLE)"
                             << std::endl;
      ThrowInternalError(kCodeBadArgument);
    }
    bool ok = false;
    try {
      ZIMParting* parting = macroTool->GetPartingElement();
      ZIMQRXJournalList* partingJournal = parting ? parting->GetPartingJournal() : nullptr;
      int result = 0;
      ZIMSmartRibEnd* end = zone.end != 0 ? rib._SmartRibEnd[zone.end].get() : nullptr;
      if (end) {
        ZIMListPtrZIMEdge edges;
        ZIMListPtrZIMFace faces;
        end->GetRibEndEdges(edges, faces);
        ok = ZIMTopRibUnTwistVFill::ExportRibByFill(&rib, zone.first, zone.last, rib.GetCreationBody(), shell, function,
                                                    journal, partingJournal, true, false, nullptr, &edges, &faces,
                                                    &result);
      } else {
        const std::vector<double> tolerances = {zone.tolerance1, zone.tolerance2};
        ok = ZIMTopRibUnTwistVFill::ExportRibByFill(&rib, zone.first, zone.last, rib.GetCreationBody(), shell, function,
                                                    journal, partingJournal, true, false, &tolerances, nullptr, nullptr,
                                                    &result);
      }
      if (ok) rib._UntwistFillFunctionUsed = true;
    } catch (const ZIMError&) {
      ok = false;
    }
    if (!ok) {
      ZIMQRXOutput::GetOut() << "ExportSkinBlend : Export by Fill failed" << std::endl;
      ThrowInternalError(kCodeBadArgument);
    }
  }
}
