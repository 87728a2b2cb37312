#pragma once

class ZIMQRXJournalList;
class ZIMSoftwareConfiguration;

/// What every topological operation is given: the release level to behave as, and the journal to report to.
/// It owns neither. Whoever is given one copies it.
class ZIMTopData {
 public:
  ZIMTopData(ZIMSoftwareConfiguration* iConfig = nullptr, ZIMQRXJournalList* iJournal = nullptr)
      : _Config(iConfig), _Journal(iJournal) {}

  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  void SetSoftwareConfiguration(ZIMSoftwareConfiguration* iConfig) { _Config = iConfig; }

  /// Null means that nothing is reported.
  ZIMQRXJournalList* GetJournal() const { return _Journal; }
  void SetJournal(ZIMQRXJournalList* iJournal) { _Journal = iJournal; }

 private:
  ZIMSoftwareConfiguration* _Config;
  ZIMQRXJournalList* _Journal;
};
