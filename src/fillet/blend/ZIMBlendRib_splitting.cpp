// Cutting the sections of a fillet ribbon: at the limits of the twisted zones of their geometry, and one section at a
// parameter of a track, with the faces already made on it.

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/track_utilities.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/cell_builders.h"

namespace {

/// The debug channel of the split line.
constexpr int kSplitChannel = 1;

ZIMBlendNuplet* BlendSection(ZIMTopRib& iRib, int iIndex) { return AsBlend(iRib.GetNuplet(iIndex)); }

/// Whether the twist is local to a geometric section, so that a split part may own a copy of it.
bool IsTwistLocal(ZIMBlendMacroTool* iMacroTool, ZIMSoftwareConfiguration* iConfig) {
  const int type = iMacroTool->GetBlendType();
  return type == kConstantBlend ||
         (type == kVariableBlend && (iMacroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth ||
                                     HasLevel(ZIMQRXVersionLevel_VariableFillet_NewTwistDetection, iConfig)));
}

}  // namespace

// ---- Twists
// ----------------------------------------------------------------------------------------------------------

void ZIMBlendRib::SplitTwists(int& ioFirst, int& ioLast) {
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  int mode = 0;
  const int blendType = macroTool->GetBlendType();
  if ((blendType == kConstantBlend && HasLevel(ZIMQRXVersionLevel_Fillet_LocalTwist, config)) ||
      (blendType == kVariableBlend && (HasLevel(ZIMQRXVersionLevel_VariableFillet_NewTwistDetection, config) ||
                                       macroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth)))
    mode = 2;
  if (mode == 0) return;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, config)) ++mode;

  ZIMParting* parting = macroTool->GetPartingElement();
  if (parting) {
    try {
      macroTool->UpdatePartingTypesOfNuplets(this, nullptr);
    } catch (const ZIMError&) {
    }
  }

  const bool r15sp1 = HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, config);
  const int nbRolling = macroTool->GetNbRollingSupp();
  const int firstRolling = macroTool->GetPosRolling(1);
  const int lastRolling = macroTool->GetPosRolling(nbRolling);

  int i = ioFirst;
  while (i <= ioLast) {
    int j = i;
    ZIMTopRibGeoNuplet* geometry = SameGeometry(i, j, kForward);
    ZIM_RETURN_IF_NULL(geometry);
    auto* blendGeometry = static_cast<ZIMBlendGeoNuplet*>(geometry);

    ZIMCrvParam p1;
    ZIMCrvParam p2;
    int support = 0;
    GetNuplet(i)->GetEndParam(kAtStart, p1, &support);
    GetNuplet(j)->GetEndParam(kAtEnd, p2, &support);

    bool allSplit = r15sp1;
    for (int k = i; k <= j && allSplit; ++k)
      allSplit = BlendSection(*this, k)->GetTwisted() == ZIMBlendNuplet::kNotTwisted;
    if (allSplit) {
      i = j + 1;
      continue;
    }

    // Stretches already known by the parting element: the sections that lie inside it on some support.
    std::vector<ZIMCrvLimits> known;
    if (parting) {
      for (int k = i; k <= j; ++k) {
        ZIMTopRibNuplet* section = GetNuplet(k);
        for (int u = 1; u <= section->GetDimension(); ++u) {
          if (!(section->GetTypeVsParting(u) & kPartingIn)) continue;
          ZIMCrvParam low;
          ZIMCrvParam high;
          section->GetEndParam(kAtStart, low);
          section->GetEndParam(kAtEnd, high);
          known.emplace_back(low, high);
          break;
        }
      }
    }

    std::vector<ZIMBlendGeoNuplet::TwistedZone> zones;
    const bool found = blendGeometry->GetTwistedZones(config, p1, p2, support - 1, firstRolling, lastRolling, zones,
                                                      mode, parting ? &known : nullptr);
    if (found) {
      for (const ZIMBlendGeoNuplet::TwistedZone& zone : zones) {
        for (int pass = 0; pass < 2; ++pass) {
          const ZIMCrvParam& limit = pass == 0 ? zone.start : zone.end;
          bool split = false;
          for (int k = i; k <= j; ++k) {
            ZIMBlendNuplet* section = BlendSection(*this, k);
            if (split) {
              if (pass == 1) section->SetTwisted(ZIMBlendNuplet::kNotTwisted);
              continue;
            }
            ZIMCrvParam low;
            ZIMCrvParam high;
            section->GetEndParam(kAtStart, support, low);
            section->GetEndParam(kAtEnd, support, high);
            if (i != j && !ZIMCrvLimits(low, high).IsContaining(limit)) {
              if (pass == 0) section->SetTwisted(ZIMBlendNuplet::kNotTwisted);
              continue;
            }
            int before = 0;
            int after = 0;
            const int start = GetStartOfRib();
            const int end = GetEndOfRib();
            if (Split(k, limit, support, before, after, true, nullptr, true)) {
              ++j;
              ++ioLast;
              i = k + 1;
              if (!IsClosed()) {
                if (k == start) SetStartOfRib(start + 1);
                if (k == end) SetEndOfRib(end - 1, kForward);
              }
              FixDegeneratedTracks(k, k + 1, true);
              ++k;
            }
            split = true;
            if (before != after) {
              // A limit at a section's end leaves one of the two indices 0: only the other part is marked.
              const int sound = pass == 0 ? before : after;
              const int twisted = pass == 0 ? after : before;
              if (sound != 0) BlendSection(*this, sound)->SetTwisted(ZIMBlendNuplet::kNotTwisted);
              if (i == j && r15sp1 && twisted != 0) BlendSection(*this, twisted)->SetTwisted(zone.kind);
            }
          }
        }
      }
    }
    i = j + 1;
  }
  if (GetCheckOption()) Check();
}

void ZIMBlendRib::RemoveFailedUntwistAtEnd(int iDir, int iIndex, ZIMQRXJournalList* iJournal) {
  if (_UnTwist) _UnTwist->RemoveFailedUntwistAtEnd(iDir, iIndex, iJournal);
}

// ---- One section
// -----------------------------------------------------------------------------------------------------

namespace {

/// A track of a border of a face, and its two vertices as the track runs.
struct BorderTrack {
  int support = 0;
  ZIMCell* track = nullptr;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  ZIMVertex* splitVertex = nullptr;
  ZIMSurParam splitParam;
};

}  // namespace

bool ZIMBlendRib::Split(int iIndex, const ZIMCrvParam& iParam, int iSupport, int& oBefore, int& oAfter, bool iWithFaces,
                        ZIMQRXJournalList* iJournal, bool iNewGeometry) {
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  ZIMBody* body = Required(GetCreationBody());
  ZIMGeoFactory* factory = Required(GetFactory());
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBlendNuplet* section = BlendSection(*this, iIndex);
  const int nbSurfaces = macroTool->GetNbSurface();

  std::vector<int> surfacesWithFace;
  if (iWithFaces) {
    for (int surface = 1; surface <= nbSurfaces; ++surface) {
      int left = 0;
      int right = 0;
      macroTool->GetSurfBrdr(surface, left, right);
      if (section->GetFace(left, right, nullptr)) surfacesWithFace.push_back(surface);
    }
  }

  bool ok = false;
  if (!surfacesWithFace.empty()) {
    ok = ZIMTopRib::Split(iIndex, iParam, iSupport, oBefore, oAfter, false, nullptr, true);
    for (const int surface : surfacesWithFace) {
      int left = 0;
      int right = 0;
      macroTool->GetSurfBrdr(surface, left, right);
      ZIMFace* face = section->GetFace(left, right, nullptr);
      if (!face) continue;

      // The split line runs across the face between the new vertices of its two border tracks.
      std::array<BorderTrack, 2> borders;
      const int splitSide = oBefore ? kAtEnd : kAtStart;
      for (int b = 0; b < 2; ++b) {
        BorderTrack& border = borders[b];
        border.support = b == 0 ? left : right;
        int orientation = 1;
        border.track = section->GetTrack(border.support, &orientation);
        if (auto* edge = ZIMCast<ZIMEdge>(border.track)) {
          border.start = edge->GetStartVertex();
          border.end = edge->GetEndVertex();
          if (orientation != 1) std::swap(border.start, border.end);
        }
        border.splitVertex = section->GetEndVertex(splitSide, border.support);
        TopologicalBasic::GetGeometryOn(config, face, border.track, border.splitVertex, border.splitParam);
      }
      for (int b = 0; b < 2; ++b) {
        if (!borders[b].track || borders[b].track->GetDimension() != kVertexDimension) continue;
        auto* geometry = static_cast<ZIMBlendGeoNuplet*>(section->GetGeoNuplet());
        ZIMConnectPiece* piece = Required(geometry->GetConnectPiece());
        short sense = 1;
        const ZIMIsoDirection iso =
            piece->GetIsoDirection(piece->GetInputOfSupport(left - 1), piece->GetInputOfSupport(right - 1), sense);
        const ZIMSurParam& other = borders[1 - b].splitParam;
        if (iso == ZIMIsoDirection::kConstantV)
          borders[b].splitParam.SetParamU(other.GetParamU());
        else
          borders[b].splitParam.SetParamV(other.GetParamV());
      }

      ZIMPLine* line = factory->CreatePLine(borders[0].splitParam, borders[1].splitParam, face->GetSurface());
      ZIM_RETURN_IF_NULL(line, false);
      if (GetTopRibDebug(kSplitChannel)) {
        ShowGeometry(line, 15, 15, 15);
        DebugStop(kSplitChannel, "Nuplet Split", line);
      }
      ZIMSimCurve* simCurve = factory->CreateSimCurve(line);
      const ZIMCrvLimits lineLimits = line->GetLimits();
      const ZIMCrvParam lineStart = lineLimits.GetLow();
      const ZIMCrvParam lineEnd = lineLimits.GetHigh();
      ZIMEdge* splitEdge = body->CreateEdge();
      splitEdge->SetCurve(simCurve, 1);
      ZIMVertex* startVertex = borders[0].splitVertex;
      ZIMVertex* endVertex = borders[1].splitVertex;
      CreateBorder(body, config, splitEdge, &lineStart, &lineEnd, face, &startVertex, &endVertex, line);

      auto journal = std::make_unique<ZIMQRXJournalList>(config);
      ZIMTopologicalOperator* topOp = Required(macroTool->GetTopologicalOperator(body, journal.get()));
      topOp->SetEdgeReporting(true);
      std::vector<ZIMFace*> pieces;
      try {
        std::vector<short> sides;
        const std::vector<ZIMEdge*> inserted = topOp->SplitEdge(splitEdge, face, &sides);
        if (inserted.size() != 1) {
          for (ZIMEdge* edge : inserted) factory->Remove(edge);
          ThrowInternalError(kCodeBadArgument);
        }
        pieces = topOp->DisconnectFace(face, body, _Skin);
        if (iJournal) {
          ZIMListPtrZIMGeometry sources;
          sources.Append(face);
          ZIMListPtrZIMGeometry results;
          for (ZIMFace* piece : pieces) results.Append(piece);
          iJournal->Report(ZIMQRXJournal::Type::kSubdivision, sources, results);
        }

        // Each piece goes to the part of the section whose tracks bound it.
        for (ZIMFace* piece : pieces) {
          bool assigned = false;
          std::unique_ptr<ZIMCellIterator> cells = piece->CreateBoundaryIterator();
          if (!cells) ThrowRibbonInternalError();
          while (ZIMCell* cell = cells->Next()) {
            auto* edge = ZIMCast<ZIMEdge>(cell);
            if (!edge) break;
            ZIMListPtrZIMGeometry origins;
            journal->FindFirsts(edge, origins);
            for (ZIMGeometry* origin : origins) {
              for (BorderTrack& border : borders) {
                if (origin != border.track) continue;
                const bool touchesStart =
                    border.start && (edge->GetStartVertex() == border.start || edge->GetEndVertex() == border.start);
                const bool touchesEnd =
                    border.end && (edge->GetStartVertex() == border.end || edge->GetEndVertex() == border.end);
                if (oBefore && touchesStart) {
                  UpdateTrack(GetNupletList(), oBefore, border.support, edge, kBackward);
                  GetNuplet(oBefore)->SwapEndVertex(nullptr, border.support, kAtEnd);
                  if (!assigned) {
                    BlendSection(*this, oBefore)->SetFace(piece, left, right);
                    for (int k = 1; k < oBefore; ++k) BlendSection(*this, k)->SwapFace(piece, face);
                    assigned = true;
                  }
                } else if (oAfter && touchesEnd) {
                  UpdateTrack(GetNupletList(), oAfter, border.support, edge, kForward);
                  GetNuplet(oAfter)->SwapEndVertex(nullptr, border.support, kAtStart);
                  if (!assigned) {
                    BlendSection(*this, oAfter)->SetFace(piece, left, right);
                    for (int k = oAfter + 1; k <= GetSize(); ++k) BlendSection(*this, k)->SwapFace(piece, face);
                    assigned = true;
                  }
                }
              }
            }
          }
          if (!assigned && _Skin && _Skin->Contains(piece)) {
            _Skin->RemoveCell(piece);
            if (iJournal && HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, config)) iJournal->ReportDeletion(piece);
          }
        }
      } catch (const ZIMError&) {
        topOp->SetEdgeReporting(false);
        throw;
      }
      topOp->SetEdgeReporting(false);
      factory->Remove(line);
      if (GetCheckOption()) Check();
    }
  } else {
    ok = ZIMTopRib::Split(iIndex, iParam, iSupport, oBefore, oAfter, iWithFaces, nullptr, true);
    if (!ok) {
      if (oBefore)
        SplitTrackOnNuplet(kAtEnd, oBefore, true, false, nullptr);
      else if (oAfter)
        SplitTrackOnNuplet(kAtStart, oAfter, true, false, nullptr);
    }

    // The part after a split in a locally twisted geometry gets a geometry of its own.
    if (iNewGeometry && iWithFaces && IsTwistLocal(macroTool, config)) {
      int first = 0;
      if (oBefore && oAfter) {
        first = oAfter;
      } else if (oAfter) {
        const int previous = GetAdjacentNupletIndex(kBackward, oAfter, false);
        if (previous && GetNuplet(previous)->ReadGeoNuplet() == GetNuplet(oAfter)->ReadGeoNuplet()) first = oAfter;
      } else if (oBefore) {
        const int next = GetAdjacentNupletIndex(kForward, oBefore, false);
        if (next && GetNuplet(next)->ReadGeoNuplet() == GetNuplet(oBefore)->ReadGeoNuplet()) first = next;
      }
      if (first) {
        int last = first;
        auto* geometry = static_cast<ZIMBlendGeoNuplet*>(SameGeometry(first, last, kForward));
        if (geometry) {
          auto* copy = new ZIMBlendGeoNuplet(geometry, false);
          ZIMGeometrySwitches switched;
          ZIMGeometrySwitches deferred;
          try {
            for (int k = first; k <= last; ++k) GetNuplet(k)->SwitchToNewGeoNuplet(copy, &switched, &deferred, true);
          } catch (const ZIMError&) {
            delete copy;
            throw;
          }
          for (int k = first; k <= last; ++k) GetNuplet(k)->SwitchToNewGeoNuplet(copy, &switched, &deferred, false);
        }
        if (GetCheckOption()) Check();
      }
    }
  }

  if (ok) {
    for (const int end : kBothEnds) {
      IndexRange& part = _ExportedPart[end];
      if (part.IsEmpty()) continue;
      int first = part.first;
      int last = part.last;
      if (iIndex < first) ++first;
      if (iIndex <= last) ++last;
      UpdateExportedPart(end, first, last);
    }
  }
  if (oBefore) BlendSection(*this, oBefore)->SetTwisted(ZIMBlendNuplet::kTwistNotComputed);
  if (oAfter) BlendSection(*this, oAfter)->SetTwisted(ZIMBlendNuplet::kTwistNotComputed);
  return ok;
}
