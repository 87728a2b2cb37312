#pragma once

#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

/// A list of ribbons that are handled together, from 1.
///
/// It never deletes a ribbon: its destructor and Clean only empty the list, and none of the editing operations below
/// deletes what it takes out. A derived class that owns its ribbons says so.
class ZIMMultiRib : public ZIMTopRibObject {
 public:
  ZIMMultiRib() = default;
  ZIMMultiRib(const ZIMMultiRib&) = delete;
  ZIMMultiRib& operator=(const ZIMMultiRib&) = delete;
  ~ZIMMultiRib() override = default;

  // ---- The list

  int GetNumberOfRibs() const { return _Ribs.Size(); }
  /// Null, and reported, for an empty position or one out of range.
  ZIMTopRib* GetRib(int iIndex) const;
  /// The position of the ribbon, 0 when it is not listed.
  int Locate(const ZIMTopRib* iRib) const;

  /// Appends.
  virtual void Add(ZIMTopRib* iRib);
  /// Before the position, from 1.
  void Insert(ZIMTopRib* iRib, int iPosition);
  /// The ribbon's macro tool first forgets the exit sections recorded under that position (when the entry is not
  /// null); then the entry goes.
  virtual void RemovePosition(int iPosition);
  /// Takes every entry of the ribbon out, and any null entry with them.
  virtual void RemoveFromList(ZIMTopRib* iRib);
  /// Empties the list.
  virtual void Clean();

  // ---- Running

  /// Carries the ribbons to their end; true when the job is done. What the flags mean is the derived class's.
  virtual bool Run(ZIMQRXJournalList* iJournal, bool iClosureRequired, bool iNoCuttingReport, bool iUpdateTouch) = 0;

  /// Debug display: each ribbon's tracks and, in colour 15, each end still to propagate; then the check point "Ends Of
  /// Rib". Changes no result.
  virtual void Show(ZIMQRXActivateDebug* iDebug) const;

 protected:
  ZIMListPtrZIMTopRib _Ribs;
};
