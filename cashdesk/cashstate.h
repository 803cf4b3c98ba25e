#pragma once
// What the cash desk's windows share: the login, the settings loaded at start-up, the option flags
// and the values of data/data.ini. The checkout window holds the one instance.
#include <QString>

struct CashState {
    // Login
    bool LoggedIn = false;
    QString CurrentUser, UserRights, UserDepartment, UserJobNumber;
    bool ScreenLocked = false;  // the screen lock; not kept between runs
    QString PasswordDigest;  // MD5 of the password typed at login; the screen lock compares with it
    QString MinDiscount;     // 最低打折, trimmed
    QString OptionString;    // 系统设置
    int Tag = 0;             // 1: the checkout window closes without asking

    // Settings rows
    QString CompanyName, CompanyUrl, CompanyPhone;
    QString CustomerCodeDigits = QStringLiteral("3"), ProductCodeDigits = QStringLiteral("3");
    QString ScaleCode = QStringLiteral("20"), ScaleMode = QStringLiteral("金额");
    double MemberPointsRate = 0;
    QString MemberDiscount;
    QString RetailPriceCaption = QStringLiteral("单价"), WholesalePriceCaption = QStringLiteral("批发价"),
            MemberPriceCaption = QStringLiteral("会员价");
    QString NameCaption, SpecCaption, RemarkCaption, ColourCaption, SizeCaption, BarcodeCaption, Remark2Caption,
        BatchCaption;
    QString DocNumberWidth;
    QString DuplicateReceiptPrinter;
    QString DefaultCustomerName = QStringLiteral("临时客户"), DefaultCustomerCode = QStringLiteral("0"),
            DefaultCustomerContact, DefaultCustomerAddress;
    QString ShiftStart;
    bool TableMode = false;

    // data/data.ini
    QString ReceiptPrinterPort, DrawerCommand, DisplayPort, ReceiptHeaderText, ReceiptFooterText,
        PosReceiptTemplate, SettlementSlipTemplate, PosAccount;
    bool HasDisplay = false;
    int PickerLeft = 0, PickerTop = 0;

    // Option flags (position N of 系统设置, "1" = on)
    bool OptDailyDocNumbers = false, OptHideZeroStock = false, OptBarcodeQtyMode = false,
         OptSpecialPriceTiers = false, OptPosEditPrices = false, OptPosColumnArrows = false,
         OptBarcodeTruncate8 = false, OptQtyWarning = false, OptDrawerAfterReceipt = false, OptAutoPrint = false,
         OptDefaultPrinter = false, OptPosNoPrinting = false, OptLastDealPrice = false, OptPosPriceTiers = false,
         OptRoundTotal = false, OptNoLossWarning = false, OptAskPrinter = false, OptFourDecimals = false,
         OptBatchCost = false, OptHideColourSize = false, OptHideBatch = false, OptPosHideProductPanel = false,
         OptMaximised = false;

    bool HeldOrderLoading = false;

    // Permission n is refused only by a "0" at its place; 40 is granted only by a "1".
    bool hasRight(int n) const {
        if (n < 1 || n > UserRights.size()) return n != 40;
        const QChar c = UserRights.at(n - 1);
        return n == 40 ? c == QLatin1Char('1') : c != QLatin1Char('0');
    }
    // Unpacks OptionString into the flags.
    void unpackOptions();
};
