#pragma once

#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMQRXOperator.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

/// Base of the operators that work on bodies.
class ZIMTopOperator : public ZIMQRXOperator {
 public:
  ZIMTopOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                 ZIMBodyFreezeMode iFreezeMode = ZIMBodyFreezeMode::kFreezeOn);
  /// Removes a result that nobody has read, in its factory: an operator goes before the factory that it works in.
  ~ZIMTopOperator() override;

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  ZIMQRXJournalList* GetJournal() const { return _Journal; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  ZIMSoftwareConfiguration* GetConfig() const { return _Config; }
  void SetSoftwareConfiguration(ZIMSoftwareConfiguration* iConfig) { _Config = iConfig; }
  /// The configuration and the present journal.
  ZIMTopData GetTopData() const { return {_Config, _Journal}; }
  void GetTopData(ZIMTopData& oData) const { oData = GetTopData(); }
  /// `kFreezeOn` freezes the result.
  void SetFreezeMode(ZIMBodyFreezeMode iMode) { _FreezeMode = iMode; }
  ZIMBodyFreezeMode GetFreezeMode() const { return _FreezeMode; }

  /// Null when there is none. Once read, the result is the caller's to keep or remove (the factory owns it, as it owns
  /// every body), and the operator never touches it again.
  virtual ZIMBody* GetResult();
  /// The same; a journal other than the operator's own receives a copy of its items.
  virtual ZIMBody* GetResult(ZIMQRXJournalList* ioJournal);

  // Recording

  /// They declare what a record must hold. Order and duplicates are kept, a null takes no place, the kind is ignored.
  void AddInputBody(ZIMBody* iBody, int iKind = 0);
  void AddInputObject(ZIMGeometry* iObject, int iKind = 0);
  /// Writes the part that all records have in common: the configuration, the freeze mode, the whole input bodies, the
  /// input objects and the output body.
  void WriteInput(ZIMQRXStream& ioStream) override;
  /// Reads that part. The objects come back in declared order, as cells of the bodies read. The factory is null on
  /// failure. The stream owns the factory, the configuration and the journal, and must outlive the operator.
  static void LoadInOutput(ZIMQRXStream& ioStream, ZIMGeoFactory*& oFactory, ZIMTopData& oData,
                           ZIMBodyFreezeMode& oFreezeMode, ZIMListPtrZIMGeometry& oObjects, ZIMListPtrZIMBody& oBodies,
                           ZIMBody*& oOutput);
  /// Gives a rebuilt operator what `LoadInOutput` has read, in place of all that was declared.
  void DefineInputAndOutputObjects(const ZIMListPtrZIMGeometry& iObjects, const ZIMListPtrZIMBody& iBodies,
                                   ZIMBody* iOutput);

  /// That of `ZIMTopologicalOperator`.
  static void CleanNewerUnused(ZIMBody* iBody);

 protected:
  /// What `GetResult` answers. It takes the place of an earlier result, which is removed unless it was read.
  void SetResult(ZIMBody* iResult);

  ZIMGeoFactory* _Factory;
  /// May be null.
  ZIMQRXJournalList* _Journal;

 private:
  ZIMSoftwareConfiguration* _Config;
  ZIMBodyFreezeMode _FreezeMode;
  ZIMListPtrZIMBody _RecordedBodies;
  ZIMListPtrZIMGeometry _RecordedObjects;
  ZIMBody* _RecordedOutput = nullptr;
  ZIMBody* _ResultBody = nullptr;
  bool _IsResultBodyRead = false;
};
