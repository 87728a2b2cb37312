#pragma once

#include <memory>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "ribbon/intersection/ZIMRibContact.h"

/// Where a ribbon, taken by its tracks on one support, crosses a shell: the tracks make a wire, a copy of it is
/// intersected with the shell, and the crossing is traced back through a journal to its track edge and its face. The
/// isolated points of the intersection count as one domain of points, and only the first of them gives a contact; a
/// wire that only overlaps the shell gives none.
///
/// Use: construct, Run, read the results. The temporary bodies and wires are removed from the factory on every way out.
/// Tracks that make other than one wire, points together with an overlap (or several overlaps), or a crossing that
/// comes from no track throw kCodeBadArgument; nulls are reported, and leave the lists with what they hold.
class ZIMShellRibIntersect : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMShellRibIntersect);

  ZIMShellRibIntersect(ZIMShell* iShell, ZIMTopRib* iRibbon, int iSupport);
  ZIMShellRibIntersect(const ZIMShellRibIntersect&) = delete;
  ZIMShellRibIntersect& operator=(const ZIMShellRibIntersect&) = delete;
  ~ZIMShellRibIntersect() override;

  void Run();
  /// Hands the contacts over: the caller's list is emptied first. A second call gives nothing.
  void GetResult(std::vector<std::unique_ptr<ZIMRibContact>>& oContacts);
  /// The face of the shell for each contact, at the same position; the caller's list is emptied first.
  void GetConstructionFaces(ZIMListPtrZIMFace& oFaces) const;

 private:
  /// The crossings of one wire of tracks.
  void IntersectWire(ZIMWire* iWire, std::vector<std::unique_ptr<ZIMRibContact>>& ioContacts,
                     ZIMListPtrZIMFace& ioFaces);

  ZIMShell* _Shell;
  ZIMTopRib* _Rib;
  int _Support;
  std::vector<std::unique_ptr<ZIMRibContact>> _Contacts;
  ZIMListPtrZIMFace _Faces;
};
