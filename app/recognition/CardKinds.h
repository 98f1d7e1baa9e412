// The ten kinds of cards, tickets and invoices: each kind's code, its button
// on the card page, its recognition call and the labels its blocks are
// written after, kept as one table so that a kind is added in one place.
#pragma once

#include <string>
#include <vector>

#include "ocrclient/PubData.h"

using CardRecognitionCall = int (PubData::CPubData::*)(std::wstring&, std::vector<tagScShape>&);
class CCardRecognition;
// A kind's named formatting member: recognise, write the labelled lines, show them.
using CardFormatCall = int (CCardRecognition::*)(const std::wstring& path);

struct CardKind {
  int code;
  const char* button;             // the kind button and the stem of its pictures
  CardRecognitionCall call;       // the CPubData call that recognises the kind
  const char* callName;           // the call's name, for logs and tests
  CardFormatCall format;          // the worker's member named after the call
  std::vector<const char*> labels;  // UTF-8; block i goes after label i
  // A block that holds a word whatever the service found (the bank card's type,
  // "不能识别" when absent), so it shows nothing of the picture; -1 for none.
  int derivedBlock = -1;
};

// True when no block but the derived one holds text: the picture showed nothing
// of the kind (a train ticket read as an invoice).
bool NoFieldFound(const CardKind& kind, const std::vector<tagScShape>& blocks);

inline constexpr int kFirstCardKind = 6;
inline constexpr int kLastCardKind = 15;

const std::vector<CardKind>& CardKinds();
// The kind with this code, or null for a code outside 6 to 15.
const CardKind* FindCardKind(int code);
// The kind whose button has this name, or null.
const CardKind* FindCardKindByButton(const std::string& button);

// The labelled lines of a recognised card in the ANSI code page (GBK): label i,
// then the text of block i (empty when the block is missing), then "\r\n".
std::string FormatCardLines(const CardKind& kind, const std::vector<tagScShape>& blocks);

// What a click on a kind button does on the card page.
enum class CardKindChoice {
  ShowList,                 // the same kind with pictures listed: back to the list, nothing cleared
  ClearAndShowPicturePage,  // the list and file list emptied, the kind set, its picture button shown
  Refused,                  // a run is reading the list: the busy notice instead
};
// A choice during a run would empty the list the worker is reading, so it is
// refused like the other list actions while the mode is busy.
CardKindChoice ChooseCardKind(int currentKind, int chosenKind, bool fileListEmpty, bool modeBusy);

// The picture attribute of the large picture button for a kind button:
// state 1 "file='<button>-1.png'" (normal), state 2 "file='<button>-2.png'"
// (hot and pushed).
std::wstring KindButtonImage(const std::string& button, int state);
