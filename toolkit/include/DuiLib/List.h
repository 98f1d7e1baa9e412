// The list: an optional header over a scrolling body of rows. Rows are list
// container elements (horizontal layouts that can be selected); selecting a
// row makes the list notify "itemselect".
#pragma once

#include "DuiLib/Container.h"

namespace DuiLib {

// Presents a header and a body of rows as one container whose indexes count rows. The list
// overrides the container's item and scroll methods, while a row carries a pointer to its list and
// its own index. Selection runs from a row's Select to the list, which keeps the current index
// beside the row's own selected flag. Owner, index and both selection records therefore have to
// agree whenever rows are added, moved or removed.
class CListUI;

class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  CListHeaderUI();
  const wchar_t* GetClass() const override { return L"ListHeaderUI"; }
  void* GetInterface(const wchar_t* name) override;
};

class CListBodyUI : public CVerticalLayoutUI {
 public:
  explicit CListBodyUI(CListUI* owner) : m_pOwner(owner) {}
  const wchar_t* GetClass() const override { return L"ListBodyUI"; }
  void DoEvent(TEventUI& event) override;

 private:
  CListUI* m_pOwner;
};

class CListContainerElementUI : public CHorizontalLayoutUI {
 public:
  const wchar_t* GetClass() const override { return L"ListContainerElementUI"; }
  void* GetInterface(const wchar_t* name) override;

  CListUI* GetOwner() const { return m_pOwner; }
  // Only stores the pointer: it neither adds the row to that list nor gives it an index.
  void SetOwner(CListUI* owner) { m_pOwner = owner; }
  int GetIndex() const { return m_iIndex; }
  // Only records the number; the row keeps its place in the body.
  void SetIndex(int index) { m_iIndex = index; }
  bool IsSelected() const { return m_bSelected; }
  // Selects the row through its list, which tells everyone.
  bool Select(bool select = true);
  void SetSelectedState(bool selected);

  void DoEvent(TEventUI& event) override;
  void PaintBkColor(HDC hDC) override;

 private:
  CListUI* m_pOwner = nullptr;
  int m_iIndex = -1;
  bool m_bSelected = false;
  // Kept apart from m_bSelected, so a row can be hot and selected at once.
  bool m_bHot = false;
};

class CListUI : public CVerticalLayoutUI {
 public:
  CListUI();
  const wchar_t* GetClass() const override { return L"ListUI"; }
  void* GetInterface(const wchar_t* name) override;

  CListHeaderUI* GetHeader() const { return m_pHeader; }
  CListBodyUI* GetList() const { return m_pList; }

  // Rows; the header is not counted.
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  int GetCurSel() const { return m_iCurSel; }
  virtual bool SelectItem(int index, bool takeFocus = false);
  void EnsureVisible(int index);

  DWORD GetItemBkColor() const { return m_dwItemBkColor; }
  DWORD GetItemHotBkColor() const { return m_dwItemHotBkColor; }
  DWORD GetItemSelectedBkColor() const { return m_dwItemSelectedBkColor; }

  SIZE GetScrollPos() const override;
  SIZE GetScrollRange() const override;
  void SetScrollPos(SIZE pos) override;
  void LineUp() override;
  void LineDown() override;
  void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false) override;
  CScrollBarUI* GetVerticalScrollBar() const override;
  CScrollBarUI* GetHorizontalScrollBar() const override;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

 private:
  // Rows store their own index, so adding or removing one leaves the later numbers stale: once row
  // 2 of five is gone, the old rows 3 and 4 have to become 2 and 3.
  void Renumber(int from);
  // Neither this pointer nor m_pList has an initialiser, so the constructor must set both before
  // anything reads them.
  CListHeaderUI* m_pHeader;
  CListBodyUI* m_pList;
  // -1 means no row is selected, since rows count from 0.
  int m_iCurSel = -1;
  DWORD m_dwItemBkColor = 0;
  DWORD m_dwItemHotBkColor = 0xFFE9F5FF;
  DWORD m_dwItemSelectedBkColor = 0xFFC1E3FF;
};

}  // namespace DuiLib
