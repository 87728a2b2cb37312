#pragma once

#include <vector>

#include "base/ZIMList.h"
#include "frame/ZIMRibTopOp.h"
#include "topology/topology_types.h"

class ZIMTopRibNuplet;
class ZIMParallelRib;

/// The ribbon operator of the ribbons that follow a wire on a shell: the parallel of a wire, and the circle about a
/// point. Each initialisation appended must be a wire initialisation of the parallel family.
///
/// `Run` runs the initialisations and their ribbons, and writes into the result body one domain per exported piece: a
/// wire of the parallel's edges, or a vertex domain for a piece reduced to a point. It keeps, per domain, the sections
/// that made its edges and the positions of its twisted edges, so that `ReportVertex` and `GetTwistedEdges` can answer
/// after the run. The ribbons therefore stay alive until the initialisations are deleted, which their creator does
/// after deleting this operator.
///
/// The operator owns nothing it is given. Its queries after the run touch neither the distance tool, its law nor the
/// journal, which the caller may have deleted by then; nor does its destructor.
class ZIMWireTopOp : public ZIMRibTopOp {
 public:
  /// The journal may be null. The ribbons write into ioResult, which the caller owns.
  ZIMWireTopOp(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMQRXJournalList* iJournal,
               ZIMBody* ioResult);
  ~ZIMWireTopOp() override;

  /// Checks and runs each initialisation, then runs each ribbon it hands out before asking for the next, and exports
  /// the pieces of every ribbon into the result. An initialisation that finds no start leaves the result empty,
  /// without error. With iComplete the result is completed. Like every run, it leaves no active cutting record.
  void Run(int iComplete) override;

  /// Empties oEdges, then gives the positions, from 1 in wire order, of the twisted edges of result domain iDomain
  /// (from 1). Nothing for an unknown domain.
  void GetTwistedEdges(int iDomain, ZIMRawCollint& oEdges) const;

  /// Where a vertex of the result comes from on the input wire: the result domain (from 1) and the position of the
  /// edge (from 1) that holds it, the parameter on the input edge's curve, that very curve, the input edge and, for a
  /// vertex at an end of an edge, the vertex of the input that it comes from (null inside an edge). A vertex at an end
  /// of an edge comes from the same end of the section's guide track; one inside an edge, from the guide parameter of
  /// its cross-section. The last three may be null. False, with the outputs unchanged, for a vertex that is not in the
  /// result.
  bool ReportVertex(ZIMVertex* iVertex, int& oDomain, int& oPosition, ZIMCrvParam& oParam, ZIMEdgeCurve** oCurve,
                    ZIMEdge** oInputEdge, ZIMVertex** oInputVertex) const;

 private:
  /// What the run keeps of one domain of the result.
  struct ExportedDomain {
    ZIMDomain* domain = nullptr;
    /// In step with the cells of the domain: the sections whose parallel track the cell is, in ribbon order.
    std::vector<std::vector<ZIMTopRibNuplet*>> sections;
    ZIMRawCollint twistedEdges;
  };

  /// False when one of them finds no start.
  bool RunInitialisations();
  void RunRibbons();
  void ExportRibbons();
  /// Exports the sections iFirst to iLast of the parallel ribbon as a wire, or as a point when the wire is empty, and
  /// keeps the domain made with the sections of each of its cells; nothing is kept when both are empty.
  void ExportWindow(ZIMParallelRib* iParallel, int iFirst, int iLast);
  void CleanInitialisationBodies();

  /// Where a vertex lies in what was exported: the domain and the edge, from 1; false when it is not there.
  bool LocateVertex(ZIMVertex* iVertex, int& oDomain, int& oPosition) const;

  std::vector<ExportedDomain> _Exported;
};
