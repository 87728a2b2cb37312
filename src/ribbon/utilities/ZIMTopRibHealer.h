#pragma once

#include <memory>

#include "geometry/ZIMQRXAttribute.h"
#include "topology/topology_types.h"

class ZIMGeometry;
class ZIMTopData;
class ZIMTopHealOperator;

/// The mark of a cell that needs healing after a ribbon operation. A vertex and a body carry it with the number -1; a
/// support face with the persistent tag of the edge through which the section left it.
class ZIMTopRibHealerAttr : public ZIMQRXAttribute {
 public:
  ZIMTopRibHealerAttr(bool iFlag = true, int iNumber = -1);
  ZIMTopRibHealerAttr(const ZIMTopRibHealerAttr&) = delete;
  ZIMTopRibHealerAttr& operator=(const ZIMTopRibHealerAttr&) = delete;
  ~ZIMTopRibHealerAttr() override;

  /// Whether some mark lives, on any object of any factory: a mark counts from its making to its destruction, however
  /// it was made and wherever it went, so that no mark is alive when this is false. A mark taken off an object, or left
  /// on one that goes, is destroyed with it.
  static bool IsAnyAlive();

  /// Registered under "ZIMTopRibHealerAttr".
  static const ZIMQRXAttrId& ClassId();
  const ZIMQRXAttrId& GetId() const override { return ClassId(); }

  int GetNumber() const { return _Number; }

 private:
  /// True on a vertex or a body, false on a face.
  bool _Flag;
  int _Number;
};

/// Heals the gaps that a ribbon operation left at the cells that it marked: the marked vertices of the result, the
/// edges at them whose gap exceeds the resolution, with the edges between faces that the marks pair kept frozen.
///
/// Reading the marks removes them. The healer owns its healing operator; the result body is the caller's.
class ZIMTopRibHealer {
 public:
  /// The bodies are those whose faces carry marks.
  ZIMTopRibHealer(ZIMGeoFactory* iFactory, ZIMTopData* iData, const ZIMListPtrZIMBody& iInputBodies,
                  ZIMBody* iBodyToHeal);
  ZIMTopRibHealer(const ZIMTopRibHealer&) = delete;
  ZIMTopRibHealer& operator=(const ZIMTopRibHealer&) = delete;
  ~ZIMTopRibHealer();

  /// Withdraws, before healing, the cuttings that put the scar vertices on the input faces.
  void SetCleanBadLyingForScarVers(bool iClean) { _CleanBadLying = iClean; }
  void SetKeepForeignPCurvesOfBorderEdges(bool iKeep) { _KeepForeignPCurves = iKeep; }
  /// The body to heal may then be modified in place.
  void SetFreezeOff() { _Freeze = false; }

  /// Carries the vertex marks of an older body onto the body to heal, through the journal. True when that gives more
  /// than one scar vertex.
  bool MapScarVertices(ZIMBody* iOlderBody, ZIMQRXJournalList* iJournal);

  /// The healing operator's run, 0 on success; 1 when there is nothing to heal or the healing failed.
  int Run();
  /// Null before a run has made a healing operator.
  ZIMBody* GetResult() const;

  /// Whether the object carries the mark; with iRemove the mark goes. False for a null object.
  static bool IsHealingAttrSet(ZIMGeometry* iObject, bool iRemove);
  /// Marks the object, with the number -1.
  static bool SetHealingAttr(ZIMGeometry* iObject);

 private:
  bool IsHealingNeeded();
  bool FindFrozenEdges();
  bool FindScarEdgesFromScarVers();
  bool CleanBadLyingForScarVers();
  /// Takes the marks off the vertices of the body, and lists those vertices. True when there is one.
  bool GetVerListWithAttr(ZIMBody* iBody, ZIMListPtrZIMVertex& oVertices);

  ZIMGeoFactory* _Factory;
  ZIMTopData* _Data;
  ZIMListPtrZIMBody _InputBodies;
  ZIMBody* _BodyToHeal;
  ZIMShell* _ShellToHeal = nullptr;
  std::unique_ptr<ZIMTopHealOperator> _Healing;
  ZIMListPtrZIMEdge _FrozenEdges;
  ZIMListPtrZIMEdge _ScarEdges;
  ZIMListPtrZIMVertex _ScarVertices;
  bool _CleanBadLying = false;
  bool _KeepForeignPCurves = false;
  bool _Freeze = true;
};
