#pragma once

#include <memory>
#include <vector>

#include "fillet/vertex_blend/vertex_blend_lists.h"
#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMBlendRib;
class ZIMBlendTopOp;
class ZIMBlendVertex;
class ZIMRlmBlend;
class ZIMRlmRib;

/// The vertex blends of one fillet run: one corner per vertex blend of the blend operator, each filled with a face
/// bounded by tracks built between setback contacts, and the faces added at last to the fillet skin shell.
///
/// The fillet relimitation makes it once its relimitation ribbons exist, is its master and deletes it with itself. It
/// owns its corners, intersected ribbons and contacts; not the relimitation, the bodies, the shells or the journal.
/// Everything the corners make reaches the blend operator, the relimitation, the creation body and the journal
/// through it. After Run the journal is forgotten; the corners, ribbons and contacts live until Clean.
///
/// The registering operations take ownership of what they register and hand back a pointer to it.
class ZIMBlendSmoothIntersect : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothIntersect);

  /// Stores the inputs; the relimitation becomes its master. No result shell and no blend operator yet.
  ZIMBlendSmoothIntersect(ZIMRlmBlend* iRelimitation, ZIMBody* iCreationBody, ZIMQRXJournalList* iJournal,
                          ZIMShell* iBlendShell);
  ZIMBlendSmoothIntersect(const ZIMBlendSmoothIntersect&) = delete;
  ZIMBlendSmoothIntersect& operator=(const ZIMBlendSmoothIntersect&) = delete;
  /// Clean.
  ~ZIMBlendSmoothIntersect() override;

  // ---- The run, in the order the relimitation calls it

  /// One corner per vertex blend of the operator, in its order, with its blend edges and, in specification modes 0
  /// and 1, the setback points that the ratios place on the edges; true. No operator throws the internal error.
  bool CreateCorners();
  /// Computes every corner: contacts, links, tracks, the collision check, faces; 0. A corner whose tracks cannot be
  /// built, or corners whose tracks cross, throw the input error 6130 outside a previsualisation, after the operator's
  /// no-trim flag is set; a fill that fails where it must not throws 6131 (from the corner).
  int Run();
  /// Moves the faces of the result shell into the blend shell, each oriented as its neighbours there, and removes the
  /// result shell from the creation body; 0.
  int AddFacesIntoShell();
  /// Withdraws the cuttings that the corners' links laid.
  void CleanCuttings();
  /// Deletes the corners, the contacts and the intersected ribbons, and forgets every input; true. May be repeated.
  bool Clean();

  // ---- What the corners, edges, ribbons, contacts and links reach through it

  ZIMRlmBlend* GetRlmBlend() const { return _Relimitation; }
  /// Throws the internal error when missing.
  ZIMBody* GetCreationBody() const;
  ZIMQRXJournalList* GetJournal() const { return _Journal; }
  /// The shell that receives the vertex-blend faces; null before Run.
  ZIMShell* GetResultShell() const { return _ResultShell; }
  /// The fillet skin shell; null, reported, when missing.
  ZIMShell* GetBlendShell() const;
  /// Taken from the relimitation on first use and kept. No relimitation throws the internal error; no operator is
  /// reported and answers null.
  ZIMBlendTopOp* GetBlendTopOp();
  /// The operator's previsualisation flag; no operator is reported and answers false.
  bool IsPrevisu();
  /// The support domain of the first intersected ribbon's relimitation ribbon at its support index. No intersected
  /// ribbon, or a domain that is not a shell, throws the internal error; a missing macro tool or domain is reported
  /// and answers null.
  ZIMShell* GetSupportShell() const;

  // ---- Registration of what the corners make

  /// Takes the contact; returns it.
  ZIMBlendSmoothContact* AddSmoothContact(std::unique_ptr<ZIMBlendSmoothContact> iContact);
  /// Takes the corner and becomes its master; returns it.
  ZIMBlendSmoothCorner* AddSmoothCorner(std::unique_ptr<ZIMBlendSmoothCorner> iCorner);
  /// The intersected ribbon of that relimitation ribbon, made on first demand on (the ribbon, the blend ribbon, the
  /// blend support). A null entry met on the way is reported and answers null.
  ZIMBlendSmoothIntersectedRib* GetSmoothRib(ZIMRlmRib* iRlmRib, ZIMBlendRib* iBlendRib, int iBlendSupport);

  int GetSmoothCornerNumber() const { return static_cast<int>(_Corners.size()); }
  /// From 1; out of range throws the internal error.
  ZIMBlendSmoothCorner* GetSmoothCorner(int iIndex) const;

  // ---- Checks and errors of the run

  /// False when the vertex-on-edge contacts that the corners put on one intersected ribbon are not consistent there.
  bool CheckCollisionBetweenCorners();
  /// Throws the input error 6130 located on the border bodies of the failed corners, or of all corners with
  /// iAllCorners, after setting the operator's no-trim flag. Without operator it is reported and returns.
  void ErrorWithTracks(bool iAllCorners);

  /// Whether turn-back links are allowed: only in the mathematics debug mode with "ZIMBlendSmoothIntersectTurningBack"
  /// set to "ON". Read once per process.
  static bool IsTurningBackEnabled();

 private:
  void PlaceSetbacksFromRatios(ZIMBlendSmoothCorner& ioCorner, const ZIMBlendVertex& iVertex);

  ZIMQRXJournalList* _Journal = nullptr;
  ZIMShell* _ResultShell = nullptr;
  ZIMRlmBlend* _Relimitation = nullptr;
  ZIMShell* _BlendShell = nullptr;
  ZIMBody* _CreationBody = nullptr;
  std::vector<std::unique_ptr<ZIMBlendSmoothIntersectedRib>> _SmoothRibs;
  std::vector<std::unique_ptr<ZIMBlendSmoothContact>> _Contacts;
  std::vector<std::unique_ptr<ZIMBlendSmoothCorner>> _Corners;
  ZIMBlendTopOp* _BlendTopOp = nullptr;
};
