#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMPooledAllocator.h"
#include "base/ZIMPositionIndex.h"
#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMQRXJournalIndex.h"
#include "geometry/ZIMQRXJournalList.h"

namespace {

using Mention = ZIMQRXJournalIndex::Mention;
using Path = ZIMQRXJournalIndex::Path;
using Request = ZIMQRXJournalRequest;

bool IsSeen(const ZIMQRXJournalItem& iItem) { return iItem.IsActive() && iItem.GetType() != ZIMQRXJournal::kCopy; }

bool IsReplacement(const ZIMQRXJournalItem& iItem) { return ZIMQRXJournal::IsReplacement(iItem.GetType()); }

bool IsCreation(const ZIMQRXJournalItem& iItem) { return ZIMQRXJournal::IsCreation(iItem.GetType()); }

/// An object is dead when an item replaces it, and neither that item nor a later one has it as a result.
bool IsAliveAtEnd(const ZIMQRXJournalIndex& iIndex, const ZIMGeometry* iObject) {
  for (const Mention& mention : iIndex.MentionsOf(iObject) | std::views::reverse) {
    if (!IsSeen(*mention.item)) continue;
    if (mention.isResult) return true;
    if (IsReplacement(*mention.item)) return false;
  }
  return true;
}

/// Whether a walk goes on through the item from an object that it names: forwards from a source, backwards from a
/// result.
bool Follows(const ZIMQRXJournalItem& iItem, const ZIMGeometry& iFrom, Request iRequest, bool iIsForwards) {
  if (!iItem.IsActive()) return false;
  if (!IsCreation(iItem)) return IsReplacement(iItem);
  if (iRequest == Request::kCreations) return true;
  const ZIMListPtrZIMGeometry& sources = iItem.GetFirstObjs();
  return iRequest != Request::kReplacements && !iIsForwards && sources.Size() == 1 &&
         sources.First()->GetDimension() == iFrom.GetDimension();
}

/// The objects that a walk has reached, in order, each once.
class ReachedObjects {
 public:
  /// False when it was reached already.
  bool Add(ZIMGeometry* iObject) {
    const std::size_t hash = HashOf(iObject);
    if (Find(iObject, hash) != ZIMPositionIndex::kAbsent) return false;
    _Objects.Append(iObject);
    const auto hashAt = [this](std::size_t iPlace) { return HashOf(ObjectAt(iPlace)); };
    const std::size_t nbReached = static_cast<std::size_t>(_Objects.Size());
    if (nbReached == kFew + 1) {
      for (std::size_t place = 0; place < nbReached; ++place) _Index.Enter(hashAt(place), place, hashAt);
    } else if (nbReached > kFew) {
      _Index.Enter(hash, nbReached - 1, hashAt);
    }
    return true;
  }
  const ZIMListPtrZIMGeometry& GetObjects() const { return _Objects; }
  /// Its place in GetObjects(), from 1; 0 when it was not reached.
  int PositionOf(const ZIMGeometry* iObject) const {
    const std::size_t place = Find(iObject, HashOf(iObject));
    return place == ZIMPositionIndex::kAbsent ? 0 : static_cast<int>(place) + 1;
  }

 private:
  /// Up to so many objects, a look through them costs less than an index of them.
  static constexpr std::size_t kFew = 8;

  static std::size_t HashOf(const ZIMGeometry* iObject) { return ZIMTagHash{}(iObject); }
  /// From 0, in the order reached.
  const ZIMGeometry* ObjectAt(std::size_t iPlace) const { return _Objects[static_cast<int>(iPlace) + 1]; }
  std::size_t Find(const ZIMGeometry* iObject, std::size_t iHash) const {
    if (static_cast<std::size_t>(_Objects.Size()) > kFew)
      return _Index.Find(iHash, [&](std::size_t iPlace) { return ObjectAt(iPlace) == iObject; });
    const auto place = std::ranges::find(_Objects, iObject);
    return place == _Objects.end() ? ZIMPositionIndex::kAbsent : static_cast<std::size_t>(place - _Objects.begin());
  }

  ZIMListPtrZIMGeometry _Objects;
  ZIMPositionIndex _Index;  // of _Objects, once there are more than a few
};

/// One pass through the journal, forwards or backwards, that stops only at the items that name an object reached.
class Walk {
 public:
  enum class Direction { kForwards, kBackwards };

  Walk(const ZIMQRXJournalIndex& iIndex, Direction iDirection, Request iRequest, const ZIMListPtrZIMGeometry& iStart)
      : _Index(iIndex), _IsForwards(iDirection == Direction::kForwards), _Request(iRequest) {
    for (ZIMGeometry* object : iStart)
      if (object) Reach(object, nullptr);
    // Whatever is followed meanwhile lies further on, so these loops meet it. Each takes its item's path by value,
    // since following another may move it.
    if (_IsForwards) {
      for (std::size_t next = 0; next < _Followed.size(); ++next) {
        const auto [path, item] = _Followed[next];
        for (ZIMGeometry* result : item->GetLastObjs()) Reach(result, &path);
      }
    } else {
      for (std::size_t end = _Followed.size(); end > 0;) {
        const auto [path, item] = _Followed[end - 1];
        for (ZIMGeometry* source : item->GetFirstObjs()) Reach(source, &path);
        end = PlaceOf(path);
      }
    }
  }

  /// In the order reached.
  const ZIMListPtrZIMGeometry& GetObjects() const { return _Reached.GetObjects(); }
  /// Its place in GetObjects(), from 1; 0 when it was not reached.
  int PositionOf(const ZIMGeometry* iObject) const { return _Reached.PositionOf(iObject); }

  /// Carries a forwards walk on through items that lie after every item it has met: the walk is then the one that
  /// would start afresh. Each is followed when it leads on from an object reached before it.
  void Resume(std::span<const ZIMQRXJournalIndex::Appended> iAppended) {
    // What the walk followed before lies before all of these items, so whether one of them is followed is asked of
    // what it followed since.
    const std::size_t nbBefore = _Followed.size();
    for (const auto& [path, item] : iAppended) {
      if (!IsFollowed(path, nbBefore)) {
        const bool leadsOn =
            std::ranges::any_of(item->GetFirstObjs(), [&](const ZIMGeometry* iSource) { return PositionOf(iSource); });
        if (!leadsOn || !Follows(*item, *item->GetFirstObjs().First(), _Request, _IsForwards)) continue;
        Follow(path, item);
      }
      for (ZIMGeometry* result : item->GetLastObjs()) Reach(result, &path);
    }
  }
  /// In journal order. A walk mostly follows a few items and goes with its query, so that its room is the thread's
  /// shelves'; one kept with the index (`RememberedWalk`) gives it back to whichever thread lets go of the index's
  /// memos.
  using FollowedItem = std::pair<Path, const ZIMQRXJournalItem*>;
  using Followed = std::vector<FollowedItem, ZIMPooledAllocator<FollowedItem>>;
  const Followed& GetFollowed() const { return _Followed; }

  /// Whether the earliest followed item that names the object makes it from other objects.
  bool IsMadeFromOthers(const ZIMGeometry* iObject) const {
    for (const Mention& mention : _Index.MentionsOf(iObject))
      if (IsFollowed(mention.path)) return !mention.isSource && !mention.item->GetFirstObjs().IsEmpty();
    return false;
  }

 private:
  /// iThrough is the item that led to the object; null for a starting one.
  void Reach(ZIMGeometry* iObject, const Path* iThrough) {
    if (!_Reached.Add(iObject)) return;
    for (const Mention& mention : _Index.MentionsOf(iObject)) {
      const bool leadsOn = _IsForwards ? mention.isSource && (!iThrough || mention.path > *iThrough)
                                       : mention.isResult && (!iThrough || mention.path < *iThrough);
      if (leadsOn && Follows(*mention.item, *iObject, _Request, _IsForwards)) Follow(mention.path, mention.item);
    }
  }

  /// Where the path is, or would go, among the followed items.
  std::size_t PlaceOf(const Path& iPath) const {
    return static_cast<std::size_t>(std::ranges::lower_bound(_Followed, iPath, {}, &Followed::value_type::first) -
                                    _Followed.begin());
  }
  /// Among the followed items from that place on, all of them by default.
  bool IsFollowed(const Path& iPath, std::size_t iFrom = 0) const {
    const auto place = std::ranges::lower_bound(_Followed.begin() + static_cast<std::ptrdiff_t>(iFrom), _Followed.end(),
                                                iPath, {}, &Followed::value_type::first);
    return place != _Followed.end() && place->first == iPath;
  }
  /// Items are mostly met in order, so that the new one goes at the end. A walk that follows one mostly follows a few,
  /// for which room is made at once.
  void Follow(const Path& iPath, const ZIMQRXJournalItem* iItem) {
    constexpr std::size_t kFewFollowed = 8;
    if (_Followed.capacity() == 0) _Followed.reserve(kFewFollowed);
    if (_Followed.empty() || _Followed.back().first < iPath) return void(_Followed.emplace_back(iPath, iItem));
    const std::size_t place = PlaceOf(iPath);
    if (place == _Followed.size() || _Followed[place].first != iPath)
      _Followed.emplace(_Followed.begin() + static_cast<std::ptrdiff_t>(place), iPath, iItem);
  }

  const ZIMQRXJournalIndex& _Index;
  bool _IsForwards;
  Request _Request;
  ReachedObjects _Reached;
  Followed _Followed;
};

/// A forwards walk from one object kept with the index, with whether each object reached is alive at the end, so that
/// the next query about the object goes through the items appended since, and not the whole journal again.
class RememberedWalk final : public ZIMQRXJournalIndex::Memo {
 public:
  RememberedWalk(const ZIMQRXJournalIndex& iIndex, Request iRequest, ZIMGeometry* iObject)
      : _Walk(iIndex, Walk::Direction::kForwards, iRequest, {iObject}), _NbSeen(iIndex.GetAppended().size()) {
    _IsAlive.resize(static_cast<std::size_t>(_Walk.GetObjects().Size()));
    for (std::size_t index = 0; index < _IsAlive.size(); ++index) SetAlive(iIndex, index);
  }

  /// Below that many objects reached, a new walk costs little.
  static constexpr int kWorthKeeping = 8;
  int GetNbReached() const { return _Walk.GetObjects().Size(); }

  /// Brings the walk and the fates of what it reached up to date with the items appended since it last looked.
  void CatchUp(const ZIMQRXJournalIndex& iIndex) {
    const std::span<const ZIMQRXJournalIndex::Appended> appended = iIndex.GetAppended().subspan(_NbSeen);
    _NbSeen = iIndex.GetAppended().size();
    if (appended.empty()) return;
    const std::size_t nbBefore = _IsAlive.size();
    _Walk.Resume(appended);
    _IsAlive.resize(static_cast<std::size_t>(_Walk.GetObjects().Size()));
    // Only the objects that the new items name can have changed their fate.
    for (const auto& [path, item] : appended) JudgeAgainWhatItNames(iIndex, *item, nbBefore);
    for (std::size_t index = nbBefore; index < _IsAlive.size(); ++index) SetAlive(iIndex, index);
  }

  void AppendImages(ZIMListPtrZIMGeometry& oImages) const {
    // A long chain leaves many alive: they are read from the walk's objects in place, into room made at once.
    ZIMGeometry* const* objects = _Walk.GetObjects().begin();
    const int nbBefore = oImages.Size();
    oImages.Resize(nbBefore + static_cast<int>(_Alive.size()));
    ZIMGeometry** image = oImages.begin() + nbBefore;
    for (const std::size_t index : _Alive) *image++ = objects[index];
  }

 private:
  /// Judges anew the objects that the item names among the first iNbReached that the walk reached, in their order.
  void JudgeAgainWhatItNames(const ZIMQRXJournalIndex& iIndex, const ZIMQRXJournalItem& iItem, std::size_t iNbReached) {
    for (const ZIMListPtrZIMGeometry* named : {&iItem.GetFirstObjs(), &iItem.GetLastObjs()})
      for (const ZIMGeometry* object : *named) JudgeAgainIfAmong(iIndex, object, iNbReached);
  }
  void JudgeAgainIfAmong(const ZIMQRXJournalIndex& iIndex, const ZIMGeometry* iObject, std::size_t iNbReached) {
    const int position = _Walk.PositionOf(iObject);
    if (position > 0 && static_cast<std::size_t>(position) <= iNbReached)
      SetAlive(iIndex, static_cast<std::size_t>(position - 1));
  }

  /// Judges anew whether the object reached at that place, from 0, is alive at the end.
  void SetAlive(const ZIMQRXJournalIndex& iIndex, std::size_t iPlace) {
    const bool isAlive = IsAliveAtEnd(iIndex, _Walk.GetObjects()[static_cast<int>(iPlace) + 1]);
    if (_IsAlive[iPlace] == isAlive) return;
    _IsAlive[iPlace] = isAlive;
    const auto place = std::ranges::lower_bound(_Alive, iPlace);
    if (isAlive && place == _Alive.end()) {
      // A new walk judges its objects in order.
      _Alive.push_back(iPlace);
    } else if (isAlive) {
      _Alive.insert(place, iPlace);
    } else {
      _Alive.erase(place);
    }
  }

  Walk _Walk;
  std::size_t _NbSeen;
  // Both lie inside the walk while it is short: most walks are asked once and dropped.
  ZIMInlineVector<bool, 16> _IsAlive;
  /// The places of the objects alive at the end, in order: a long chain of replacements has few.
  ZIMInlineVector<std::size_t, 4> _Alive;
};

/// The last images of one object or of several, found as a forwards walk from each finds them but by one pass over all
/// the items, for a journal that has no index or for many questions at once: each object starts a walk of its own,
/// which follows an item when it leads on from an object that the walk reached before it, and an object reached is
/// alive at the end unless the last item that makes it or replaces it replaces it. An object that several walks reach
/// is looked up once for all of them.
class LastsByPass {
 public:
  LastsByPass(std::span<ZIMGeometry* const> iObjects, Request iRequest) : _Request(iRequest) {
    // Each object asked starts a walk of its own: room for them all is made at once.
    if (iObjects.size() > kFew) {
      _Named.reserve(iObjects.size());
      _Stops.reserve(iObjects.size());
      _NamedIndex.Prepare(iObjects.size());
    }
    for (std::size_t walk = 0; walk < iObjects.size(); ++walk)
      if (iObjects[walk]) Reach(walk, iObjects[walk]);
  }

  void Pass(const ZIMQRXJournalItem& iItem) {
    if (!IsSeen(iItem)) return;
    const ZIMListPtrZIMGeometry& sources = iItem.GetFirstObjs();
    const ZIMListPtrZIMGeometry& results = iItem.GetLastObjs();
    ZIMInlineVector<std::uint32_t, 8> leading;
    for (const ZIMGeometry* source : sources) {
      ForEachStop(source, [&](const Stop& iStop) {
        if (std::ranges::find(leading, iStop.walk) == leading.end()) leading.push_back(iStop.walk);
      });
    }
    if (!leading.empty() && Follows(iItem, *sources.First(), _Request, true))
      for (const std::uint32_t walk : leading)
        for (ZIMGeometry* result : results) Reach(walk, result);
    // A source that no walk has reached has no stop to end.
    if (!leading.empty() && IsReplacement(iItem))
      for (const ZIMGeometry* source : sources) SetAlive(source, false);
    for (const ZIMGeometry* result : results) SetAlive(result, true);
  }

  /// Appends to the list of each object given, in the same order, its last images in the order reached.
  void AppendImages(std::span<ZIMListPtrZIMGeometry> oImages) const {
    for (const Stop& stop : _Stops)
      if (stop.isAlive) oImages[stop.walk].Append(stop.object);
  }

 private:
  /// Up to so many objects, a look through them costs less than an index of them.
  static constexpr std::size_t kFew = 8;
  static constexpr std::uint32_t kNoStop = static_cast<std::uint32_t>(-1);

  /// An object that a walk has reached, in the order reached; next is the object's stop in another walk.
  struct Stop {
    ZIMGeometry* object;
    std::uint32_t walk;
    std::uint32_t next;
    bool isAlive;
  };
  /// An object reached by some walk, and its latest stop.
  struct Named {
    const ZIMGeometry* object;
    std::uint32_t lastStop;
  };

  static std::size_t HashOf(const ZIMGeometry* iObject) { return ZIMTagHash{}(iObject); }

  /// Its place in _Named, or ZIMPositionIndex::kAbsent.
  std::size_t FindNamed(const ZIMGeometry* iObject, std::size_t iHash) const {
    if (_Named.size() > kFew)
      return _NamedIndex.Find(iHash, [&](std::size_t iPlace) { return _Named[iPlace].object == iObject; });
    const auto found = std::ranges::find(_Named, iObject, &Named::object);
    return found == _Named.end() ? ZIMPositionIndex::kAbsent : static_cast<std::size_t>(found - _Named.begin());
  }

  std::size_t AddNamed(const ZIMGeometry* iObject, std::size_t iHash) {
    _Named.push_back({iObject, kNoStop});
    const auto hashAt = [this](std::size_t iPlace) { return HashOf(_Named[iPlace].object); };
    if (_Named.size() == kFew + 1) {
      for (std::size_t place = 0; place < _Named.size(); ++place) _NamedIndex.Enter(hashAt(place), place, hashAt);
    } else if (_Named.size() > kFew) {
      _NamedIndex.Enter(iHash, _Named.size() - 1, hashAt);
    }
    return _Named.size() - 1;
  }

  template <class Visit>
  void ForEachStop(const ZIMGeometry* iObject, Visit iVisit) {
    const std::size_t named = FindNamed(iObject, HashOf(iObject));
    if (named == ZIMPositionIndex::kAbsent) return;
    for (std::uint32_t stop = _Named[named].lastStop; stop != kNoStop; stop = _Stops[stop].next) iVisit(_Stops[stop]);
  }

  void Reach(std::size_t iWalk, ZIMGeometry* iObject) {
    const std::size_t hash = HashOf(iObject);
    std::size_t named = FindNamed(iObject, hash);
    if (named == ZIMPositionIndex::kAbsent) named = AddNamed(iObject, hash);
    std::uint32_t& lastStop = _Named[named].lastStop;
    for (std::uint32_t stop = lastStop; stop != kNoStop; stop = _Stops[stop].next)
      if (_Stops[stop].walk == iWalk) return;
    _Stops.push_back({iObject, static_cast<std::uint32_t>(iWalk), lastStop, true});
    lastStop = static_cast<std::uint32_t>(_Stops.size() - 1);
  }

  void SetAlive(const ZIMGeometry* iObject, bool iIsAlive) {
    ForEachStop(iObject, [&](Stop& ioStop) { ioStop.isAlive = iIsAlive; });
  }

  Request _Request;
  ZIMInlineVector<Named, 16> _Named;
  ZIMPositionIndex _NamedIndex;  // of _Named, by object, once there are more than a few
  ZIMInlineVector<Stop, 16> _Stops;
};

}  // namespace

void ZIMQRXJournalList::SearchReportsAbout(const ZIMGeometry* iObject, ZIMListPtrZIMQRXJournalItem& oItems) const {
  OwnItems();
  for (const Mention& mention : GetIndex().MentionsOf(iObject))
    if (mention.item->IsActive()) oItems.Append(mention.item);
}

void ZIMQRXJournalList::FindLasts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oImages, Request iRequest) const {
  // Callers that follow several lists of objects ask about the same ones again.
  const std::uint64_t changeCount = ZIMQRXJournalIndex::GetChangeCount();
  const auto isAnswer = [&](const std::optional<RememberedImages>& iKept) {
    return iKept && iKept->object == iObject && iKept->request == iRequest && iKept->changeCount == changeCount;
  };
  if (const auto kept = std::ranges::find_if(_LastImages, isAnswer); kept != _LastImages.end())
    return oImages.Append((*kept)->images);
  if (!iObject) return;
  const auto remember = [&](int iNbBefore) { Remember(iObject, iRequest, changeCount, oImages, iNbBefore + 1); };
  if (!std::exchange(_IsAsked, true) && !_Index) {
    const int nbBefore = oImages.Size();
    ZIMGeometry* const objects[] = {iObject};
    LastsByPass pass(objects, iRequest);
    const auto visit = [&](const ZIMQRXJournalItem* iItem) { pass.Pass(*iItem); };
    VisitFrom(0, visit);
    pass.AppendImages({&oImages, 1});
    return remember(nbBefore);
  }
  const ZIMQRXJournalIndex& index = GetIndex();
  // An object that no item names is not pinned, and is its own last image.
  if (index.MentionsOf(iObject).empty()) return oImages.Append(iObject);
  // A kept walk gives its answer again at the cost of what it holds, and is not copied to be remembered.
  const int query = static_cast<int>(iRequest);
  if (auto* kept = static_cast<RememberedWalk*>(index.FindMemo(iObject, query))) {
    kept->CatchUp(index);
    return kept->AppendImages(oImages);
  }
  RememberedWalk fresh(index, iRequest, iObject);
  if (fresh.GetNbReached() >= RememberedWalk::kWorthKeeping) {
    auto toKeep = std::make_unique<RememberedWalk>(std::move(fresh));
    toKeep->AppendImages(oImages);
    return index.KeepMemo(iObject, query, std::move(toKeep));
  }
  const int nbBefore = oImages.Size();
  fresh.AppendImages(oImages);
  remember(nbBefore);
}

void ZIMQRXJournalList::Remember(const ZIMGeometry* iObject, Request iRequest, std::uint64_t iChangeCount,
                                 const ZIMListPtrZIMGeometry& iImages, int iFirst) const {
  std::optional<RememberedImages>& kept = _LastImages[_NextRemembered];
  _NextRemembered = (_NextRemembered + 1) % kNbRemembered;
  if (!kept) kept.emplace();
  kept->object = iObject;
  kept->request = iRequest;
  kept->changeCount = iChangeCount;
  kept->images.RemoveAll();
  for (int pos = iFirst; pos <= iImages.Size(); ++pos) kept->images.Append(iImages[pos]);
}

void ZIMQRXJournalList::FindLastsAhead(std::span<ZIMGeometry* const> iObjects) const {
  // The first question about one object is answered by a pass anyway.
  if (_Index || _IsAsked || iObjects.size() < 2 || iObjects.size() > kNbRemembered) return;
  std::vector<ZIMListPtrZIMGeometry> images;
  images.reserve(iObjects.size());
  FindLastsOfEach(iObjects, images);
  const std::uint64_t changeCount = ZIMQRXJournalIndex::GetChangeCount();
  for (std::size_t place = 0; place < iObjects.size(); ++place)
    if (iObjects[place]) Remember(iObjects[place], Request::kReplacements, changeCount, images[place]);
}

void ZIMQRXJournalList::FindLastsOfEach(std::span<ZIMGeometry* const> iObjects,
                                        std::vector<ZIMListPtrZIMGeometry>& oImages, Request iRequest) const {
  LastsByPass pass(iObjects, iRequest);
  const auto visit = [&](const ZIMQRXJournalItem* iItem) { pass.Pass(*iItem); };
  VisitFrom(0, visit);
  const std::size_t first = oImages.size();
  oImages.resize(first + iObjects.size());
  pass.AppendImages(std::span(oImages).subspan(first));
}

bool ZIMQRXJournalLasts::WantsObjects() const { return !_Journal._Index; }

void ZIMQRXJournalLasts::Find(std::vector<ZIMGeometry*> iObjects) {
  _Objects.clear();
  _Images.clear();
  if (!WantsObjects()) return;
  _Objects = std::move(iObjects);
  std::erase(_Objects, nullptr);
  // A few dozen at most: a look through them costs less than sorting.
  for (auto object = _Objects.begin(); object != _Objects.end();)
    object = std::find(_Objects.begin(), object, *object) != object ? _Objects.erase(object) : object + 1;
  if (_Objects.empty()) return;
  _ChangeCount = ZIMQRXJournalIndex::GetChangeCount();
  _Images.reserve(_Objects.size());
  _Journal.FindLastsOfEach(_Objects, _Images);
}

void ZIMQRXJournalLasts::FindLasts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oImages) const {
  const auto found = std::ranges::find(_Objects, iObject);
  if (found == _Objects.end() || _ChangeCount != ZIMQRXJournalIndex::GetChangeCount())
    return _Journal.FindLasts(iObject, oImages);
  oImages.Append(_Images[static_cast<std::size_t>(found - _Objects.begin())]);
}

void ZIMQRXJournalAskedLasts::FindLasts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oImages) {
  if (const std::uint64_t changeCount = ZIMQRXJournalIndex::GetChangeCount(); changeCount != _ChangeCount) {
    _Answers.clear();
    _Images.clear();
    _ChangeCount = changeCount;
  }
  // A look through a few dozen answers costs less than a table.
  if (const auto found = std::ranges::find(_Answers, iObject, &Answer::object); found != _Answers.end()) {
    for (std::uint32_t place = found->first; place < found->first + found->count; ++place)
      oImages.Append(_Images[place]);
    return;
  }
  const int nbBefore = oImages.Size();
  _Journal.FindLasts(iObject, oImages, _Request);
  _Answers.push_back(
      {iObject, static_cast<std::uint32_t>(_Images.size()), static_cast<std::uint32_t>(oImages.Size() - nbBefore)});
  for (int pos = nbBefore + 1; pos <= oImages.Size(); ++pos) _Images.push_back(oImages[pos]);
}

bool ZIMQRXJournalList::IsLastImage(const ZIMGeometry* iObject) const {
  if (!iObject) return false;
  // As FindLasts, the first question of a journal that has no index is answered by one pass over its items.
  if (!std::exchange(_IsAsked, true) && !_Index) {
    bool isAlive = true;
    const auto visit = [&](const ZIMQRXJournalItem* iItem) {
      if (!IsSeen(*iItem)) return;
      if (iItem->GetLastObjs().Contains(iObject)) {
        isAlive = true;
      } else if (IsReplacement(*iItem) && iItem->GetFirstObjs().Contains(iObject)) {
        isAlive = false;
      }
    };
    VisitFrom(0, visit);
    return isAlive;
  }
  return IsAliveAtEnd(GetIndex(), iObject);
}

void ZIMQRXJournalList::FindLasts(const ZIMListPtrZIMGeometry& iObjects, ZIMListPtrZIMGeometry& oImages,
                                  Request iRequest) const {
  const Walk walk(GetIndex(), Walk::Direction::kForwards, iRequest, iObjects);
  for (ZIMGeometry* object : walk.GetObjects())
    if (IsAliveAtEnd(GetIndex(), object)) oImages.Append(object);
}

void ZIMQRXJournalList::FindFirsts(ZIMGeometry* iObject, ZIMListPtrZIMGeometry& oOrigins, Request iRequest) const {
  const Walk walk(GetIndex(), Walk::Direction::kBackwards, iRequest, {iObject});
  for (ZIMGeometry* object : walk.GetObjects())
    if (!walk.IsMadeFromOthers(object)) oOrigins.Append(object);
}

ZIMQRXJournalList::Info ZIMQRXJournalList::TrackObjectInfo(ZIMGeometry* iObject) const {
  const Walk walk(GetIndex(), Walk::Direction::kForwards, Request::kReplacements, {iObject});
  for (const auto& [path, item] : walk.GetFollowed() | std::views::reverse)
    if (const Info info = item->GetAssociatedInfo()) return info;
  return std::nullopt;
}

bool ZIMQRXJournalList::TrackObjectCreation(ZIMGeometry* iObject) const {
  const auto hasSameDimension = [&](const ZIMGeometry* other) {
    return other->GetDimension() == iObject->GetDimension();
  };
  const Walk walk(GetIndex(), Walk::Direction::kForwards, Request::kReplacements, {iObject});
  for (const ZIMGeometry* image : walk.GetObjects()) {
    for (const Mention& mention : GetIndex().MentionsOf(image)) {
      const ZIMQRXJournalItem& item = *mention.item;
      if (mention.isSource && item.IsActive() && IsCreation(item) &&
          std::ranges::any_of(item.GetLastObjs(), hasSameDimension))
        return true;
    }
  }
  return false;
}
