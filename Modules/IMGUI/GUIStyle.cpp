#include "Modules/IMGUI/GUIStyle.h"

#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"

template <class TransferFunction>
void RectOffset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(left, "m_Left");
    transfer.Transfer(right, "m_Right");
    transfer.Transfer(top, "m_Top");
    transfer.Transfer(bottom, "m_Bottom");
}

template <class TransferFunction>
void GUIStyleState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(background, "m_Background");
    transfer.Transfer(textColor, "m_TextColor");
}

template <class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "m_Name");
    transfer.Transfer(normal, "m_Normal");
    transfer.Transfer(hover, "m_Hover");
    transfer.Transfer(active, "m_Active");
    transfer.Transfer(focused, "m_Focused");
    transfer.Transfer(onNormal, "m_OnNormal");
    transfer.Transfer(onHover, "m_OnHover");
    transfer.Transfer(onActive, "m_OnActive");
    transfer.Transfer(onFocused, "m_OnFocused");
    transfer.Transfer(border, "m_Border");
    transfer.Transfer(margin, "m_Margin");
    transfer.Transfer(padding, "m_Padding");
    transfer.Transfer(overflow, "m_Overflow");
    transfer.Transfer(font, "m_Font");
    transfer.Transfer(fontSize, "m_FontSize");
    transfer.Transfer(fontStyle, "m_FontStyle");
    transfer.Transfer(alignment, "m_Alignment");
    transfer.Transfer(wordWrap, "m_WordWrap");
    transfer.Transfer(richText, "m_RichText");
    transfer.Align();
    transfer.Transfer(textClipping, "m_TextClipping");
    transfer.Transfer(imagePosition, "m_ImagePosition");
    transfer.Transfer(contentOffset, "m_ContentOffset");
    transfer.Transfer(fixedWidth, "m_FixedWidth");
    transfer.Transfer(fixedHeight, "m_FixedHeight");
    transfer.Transfer(stretchWidth, "m_StretchWidth");
    transfer.Transfer(stretchHeight, "m_StretchHeight");
    transfer.Align();
}

// The JSON visitors are the styles' only ones so far (JSON utility and managed fields over JSON).
template void RectOffset::Transfer(JSONWrite&);
template void RectOffset::Transfer(JSONRead&);
template void GUIStyleState::Transfer(JSONWrite&);
template void GUIStyleState::Transfer(JSONRead&);
template void GUIStyle::Transfer(JSONWrite&);
template void GUIStyle::Transfer(JSONRead&);
