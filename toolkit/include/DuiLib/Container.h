// Controls that hold controls: the plain container (children stacked on one
// another), the vertical and horizontal layouts, and the tab layout that
// shows one child at a time. Containers own their children.
#pragma once

#include <vector>

#include "DuiLib/Control.h"

namespace DuiLib {

class CScrollBarUI;

class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  const wchar_t* GetClass() const override { return L"ContainerUI"; }
  void* GetInterface(const wchar_t* name) override;

  virtual CControlUI* GetItemAt(int index) const;
  virtual int GetItemIndex(CControlUI* control) const;
  virtual bool SetItemIndex(CControlUI* control, int index);
  virtual int GetCount() const { return static_cast<int>(m_items.size()); }
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // Removes and deletes the child unless delayed deletion is off.
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
  virtual bool RemoveAt(int index, bool doNotDestroy = false);
  virtual void RemoveAll();

  virtual RECT GetInset() const;  // scaled
  virtual void SetInset(RECT inset);  // 96-DPI units
  virtual int GetChildPadding() const;  // scaled
  virtual void SetChildPadding(int padding);
  virtual UINT GetChildAlign() const { return m_uChildAlign; }
  virtual void SetChildAlign(UINT align) { m_uChildAlign = align; NeedUpdate(); }
  virtual UINT GetChildVAlign() const { return m_uChildVAlign; }
  virtual void SetChildVAlign(UINT align) { m_uChildVAlign = align; NeedUpdate(); }
  virtual bool IsAutoDestroy() const { return m_bAutoDestroy; }
  virtual void SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }
  virtual bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  virtual void SetMouseChildEnabled(bool enable = true) { m_bMouseChildEnabled = enable; }

  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enable = true) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
  // Finds a descendant by name.
  CControlUI* FindSubControl(const wchar_t* name);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

  // Scrolling.
  virtual SIZE GetScrollPos() const;
  virtual SIZE GetScrollRange() const;
  virtual void SetScrollPos(SIZE pos);
  virtual void LineUp();
  virtual void LineDown();
  virtual void PageUp();
  virtual void PageDown();
  virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
  virtual CScrollBarUI* GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
  virtual CScrollBarUI* GetHorizontalScrollBar() const { return m_pHorizontalScrollBar; }
  int GetScrollStep() const;

 protected:
  // Places float children from their pos; the layouts call it for each float child.
  void SetFloatPos(int index);
  // The room left for children after inset and visible scroll bars.
  RECT GetClientRect(RECT rc) const;
  // Shows the scroll bars for content of the given size and places them.
  virtual void ProcessScrollBar(RECT rc, int contentWidth, int contentHeight);

  std::vector<CControlUI*> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  UINT m_uChildAlign = DT_LEFT;
  UINT m_uChildVAlign = DT_TOP;
  bool m_bAutoDestroy = true;
  bool m_bMouseChildEnabled = true;
  int m_nScrollStep = 0;
  CScrollBarUI* m_pVerticalScrollBar = nullptr;
  CScrollBarUI* m_pHorizontalScrollBar = nullptr;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override { return L"VerticalLayoutUI"; }
  void* GetInterface(const wchar_t* name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override { return L"HorizontalLayoutUI"; }
  void* GetInterface(const wchar_t* name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CTabLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override { return L"TabLayoutUI"; }
  void* GetInterface(const wchar_t* name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_iCurSel; }
  virtual bool SelectItem(int index);
  virtual bool SelectItem(CControlUI* control);
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;

 protected:
  int m_iCurSel = -1;
  int m_iInitSel = -1;
};

// Lays children out one after another; shared by the vertical and horizontal
// layouts (and the list) so their arithmetic cannot drift apart.
void LayoutChildrenInLine(CContainerUI* container, std::vector<CControlUI*>& items, RECT client,
                          bool vertical, int childPadding, UINT childAlign, UINT childVAlign,
                          SIZE scroll, SIZE& contentSize);

}  // namespace DuiLib
