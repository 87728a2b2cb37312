#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"

/// The hidden implementation of a public operator. The public object, a `ZIMTopOperatorFront`, owns it.
class ZIMExtTopOperator : public ZIMQRXVirtual {
 public:
  /// What `RunOperator` answers.
  static constexpr int kSuccess = 0;
  static constexpr int kNoResult = -1;

  ZIMExtTopOperator() = default;
  ZIMExtTopOperator(const ZIMExtTopOperator&) = delete;
  ZIMExtTopOperator& operator=(const ZIMExtTopOperator&) = delete;
  /// Removes a result that nobody has read.
  ~ZIMExtTopOperator() override;

  /// The public object; null until there is one.
  ZIMTopOperator* GetTopOperator() const { return _Operator; }

  void SetFactory(ZIMGeoFactory* iFactory) { _Factory = iFactory; }
  ZIMGeoFactory* GetFactory() const { return _Factory; }
  void SetTopData(const ZIMTopData& iData) { _Data = iData; }
  const ZIMTopData& GetTopData() const { return _Data; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Data.GetSoftwareConfiguration(); }
  ZIMQRXJournalList* GetJournal() const { return _Data.GetJournal(); }
  void SetFreezeMode(ZIMBodyFreezeMode iMode);

  virtual int RunOperator() = 0;
  /// Null when there is none. From the first call on, the body is the caller's.
  virtual ZIMBody* GetResult();

  // Recording

  virtual const char* GetOperatorId() { return ""; }
  virtual ZIMExtQRXReplay* IsRecordable(short& /*oLevel*/, short& /*oVersion*/) { return nullptr; }
  virtual void RequireDefinitionOfInputAndOutputObjects() {}
  /// Writes the part that all records have in common.
  virtual void WriteInput(ZIMQRXStream& ioStream);
  virtual void Dump(ZIMQRXOutput& ioOut);
  virtual bool AdditionalCheckOutput(ZIMQRXOutput&) { return true; }

 protected:
  /// Takes the place of an earlier result, which is removed unless it was read.
  void SetResult(ZIMBody* iResult);
  /// `kSuccess` when there is a result.
  int GetRunStatus() const { return _Result ? kSuccess : kNoResult; }

  /// They declare what a record must hold, in order. A null takes no place.
  void AddInputBody(ZIMBody* iBody);
  void AddInputObject(ZIMGeometry* iObject);
  template <class... Lists>
  void AddInputObjects(const Lists&... iLists) {
    const auto addAll = [this](const auto& list) {
      for (ZIMGeometry* object : list) AddInputObject(object);
    };
    (addAll(iLists), ...);
  }

 private:
  friend class ZIMTopOperatorFront;

  ZIMTopOperator* _Operator = nullptr;
  ZIMGeoFactory* _Factory = nullptr;
  ZIMTopData _Data;
  ZIMBodyFreezeMode _FreezeMode = ZIMBodyFreezeMode::kFreezeOn;
  ZIMBody* _Result = nullptr;
  bool _IsResultRead = false;
};

/// A public operator that hands its run, its result and its recording to an implementation.
class ZIMTopOperatorFront : public ZIMTopOperator {
 public:
  /// Leaves the result frozen, unless the freeze mode is off.
  int RunOperator() override;
  ZIMBody* GetResult() override { return _Implementation->GetResult(); }
  using ZIMTopOperator::GetResult;

  const char* GetOperatorId() override { return _Implementation->GetOperatorId(); }
  ZIMExtQRXReplay* IsRecordable(short& oLevel, short& oVersion) override;
  void RequireDefinitionOfInputAndOutputObjects() override;
  void WriteInput(ZIMQRXStream& ioStream) override { _Implementation->WriteInput(ioStream); }
  void Dump(ZIMQRXOutput& ioOut) override { _Implementation->Dump(ioOut); }
  bool AdditionalCheckOutput(ZIMQRXOutput& ioOut) override { return _Implementation->AdditionalCheckOutput(ioOut); }

 protected:
  ZIMTopOperatorFront(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                      std::unique_ptr<ZIMExtTopOperator> iImplementation);

  ZIMExtTopOperator& GetImplementation() const { return *_Implementation; }

 private:
  std::unique_ptr<ZIMExtTopOperator> _Implementation;
};
