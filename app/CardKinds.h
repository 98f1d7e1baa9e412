// The ten kinds of cards, tickets and invoices: each kind's button on the card
// page, its recognition call and the labels of its fields, in block order.
#pragma once

#include <string>
#include <vector>

#include "ocrclient/PubData.h"

struct CardKindInfo {
  int kind;                  // 6 to 15
  const wchar_t* button;     // the kind's button on the card page
  int (PubData::CPubData::*recognise)(std::wstring&, std::vector<tagScShape>&);
  std::vector<const wchar_t*> labels;
};

// The kind's row; null for a code outside 6 to 15.
const CardKindInfo* FindCardKind(int kind);
const CardKindInfo* FindCardKindByButton(const std::wstring& button);
const std::vector<CardKindInfo>& CardKindTable();
// One line per label: the label (ANSI code page), the text of the block at the
// same place (empty when the reply lacked it), CR LF.
std::string FormatCardLines(const CardKindInfo& kind, const std::vector<tagScShape>& blocks);
