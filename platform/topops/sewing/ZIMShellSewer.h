#pragma once

#include <vector>

#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"
#include "topops/sewing/ZIMShellSimplifier.h"

// The *sense* in which a face uses an edge is the edge's side on the face times the face's side in its shell. The two
// faces of an edge use it in opposite senses.

/// A face that prolongs a face of the shell, on the same surface, beyond a loop whose edges it shares.
struct ZIMSewingComplement {
  ZIMFace* face = nullptr;
  ZIMFace* initialFace = nullptr;
  /// The same for the faces that prolong one loop.
  int extension = 0;
  /// The edges and vertices laid on it whose cuttings count, besides the border of the skin.
  ZIMListPtrZIMCell tracks{};
};

/// A cutting edge that trims the shell whether or not the skin ends on it.
struct ZIMSewingCut {
  ZIMEdge* edge = nullptr;
  /// The sense in which the part that stays uses the edge.
  short keptSense = 1;
};

/// What to sew, and how.
struct ZIMSewingInput {
  /// Trimmed and coherently oriented. Each of its border edges is recorded on the shell or on a complement, or, for an
  /// open result, lies on nothing. For a closed result it may also go on through the shell: the parts beyond that end
  /// in mid-air are dropped, as `FindSkinPartsCutOffAtCrossings` finds them.
  ZIMShell* skin = nullptr;
  /// Modifiable; its faces need not be.
  ZIMShell* shell = nullptr;
  /// False when the skin's matter normal points into the matter of the result already.
  bool turnsSkinOver = false;

  std::vector<ZIMSewingComplement> complements{};
  std::vector<ZIMSewingCut> cuts{};
  /// They go, but for the parts that a border or a cut keeps.
  ZIMListPtrZIMFace coveredFaces{};
  /// They lose the records that the disconnection leaves them.
  ZIMListPtrZIMEdge edgesToClean{};
  /// When the skin is one face, these are reported as modified into it.
  ZIMListPtrZIMFace replacedFaces{};

  /// The result may be open although the shell is closed.
  bool allowsFreeBorders = false;
  /// A skin face with the surface and the boundary of a covered face gives way to it.
  bool dropsIdenticalFaces = false;
  bool reportsEdges = false;
};

/// Sews a skin into a shell: cuts the shell along the skin's border, drops what the skin covers, and lets faces grow
/// into their complements where the skin overhangs them. The cost follows the cells touched.
class ZIMShellSewer {
 public:
  ZIMShellSewer(ZIMBody* ioBody, const ZIMTopData& iData) : _Body(ioBody), _Data(iData), _Simplifier(ioBody, iData) {}

  /// Both shells are in the body. The shell itself becomes the result and holds the skin's own faces; the emptied skin
  /// leaves the body. Parts that come apart are new shells, lumps or voids. Returns the shell's lump, null when open.
  ///
  /// The journal leads from each face of the shell (and each edge, if asked) to what is left of it in the result.
  /// Throws "TopOpInImpossibleTrim_ERR_6138" when the cuts do not separate what is covered from what stays, and
  /// "TopOpIntRibbonRelimitation" when the result does not close. Nothing is then reported and no frozen cell has
  /// changed, but the two shells are only fit to be dropped.
  ZIMLump* Sew(const ZIMSewingInput& iInput);

  /// Knows the cells that the runs so far made or cut. Sewing itself simplifies nothing.
  ZIMShellSimplifier& GetSimplifier() { return _Simplifier; }

 private:
  ZIMBody* _Body;
  ZIMTopData _Data;
  ZIMShellSimplifier _Simplifier;
};
