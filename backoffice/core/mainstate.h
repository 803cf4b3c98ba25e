#pragma once
// What the main window holds for every other window: the login, the loaded settings, the option
// flags, the data.ini values and the cached pick lists. One object per run, owned by TForm1.
#include <algorithm>

#include <QList>
#include <QString>
#include <QStringList>

#include "common/docnumber.h"

struct PickList {
    QStringList items;
    QString text;  // the current text: the first entry after a load (the staff list: the user)
};

struct CategoryNode {
    QString name;
    QStringList children;
};

struct Options {
    bool OptDailyDocNumbers = false;       // 1
    bool OptNoGridHints = false;           // 2
    bool OptHideZeroStock = false;         // 4
    bool OptBarcodeQtyMode = false;        // 5
    bool OptPaidFromPayments = false;      // 6
    bool OptSpecialPriceTiers = false;     // 7
    bool OptPosEditPrices = false;         // 8
    bool OptPosColumnArrows = false;       // 9
    bool OptBarcodeTruncate8 = false;      // 10
    bool OptQtyWarning = false;            // 12
    bool OptPurchasePriceFormula = false;  // 15
    bool OptDrawerAfterReceipt = false;    // 16
    bool OptPurchaseKeepsPrices = false;   // 17
    bool OptAutoPrint = false;             // 18
    bool OptDefaultPrinter = false;        // 19
    bool OptPosNoPrinting = false;         // 20
    bool OptLastDealPrice = false;         // 22
    bool OptAutoUpdate = false;            // 23
    bool OptTrayIcon = false;              // 24
    bool OptAllProductNames = false;       // 25
    bool OptShowAllVariants = false;       // 26
    bool OptPosPriceTiers = false;         // 30
    bool OptStartMaximised = false;        // 32
    bool OptRoundTotal = false;            // 35
    bool OptShowReminders = false;         // 36
    bool OptNoLossWarning = false;         // 38
    bool OptAskPrinter = false;            // 40
    bool OptFourDecimals = false;          // 41
    bool OptBatchCost = false;             // 42
    bool OptHideColourSize = false;        // 43
    bool OptHideBatch = false;             // 44
    bool OptPosHideProductPanel = false;   // 45
};

struct MainState {
    // Connection and login
    QString ConnString;    // the data file in use
    QString DataFilePath;  // the data file named at start ("data/data.mdb")
    bool LoggedIn = false;
    QString CurrentUser, CurrentPassword, UserRights, UserId, UserDepartment, UserJobNumber, UserCommissionRate,
        UserPosition, LastOnlineTime;
    // Branding
    QString LoginTitle, OemCompanyName, OemWebAddress, OemContact;
    int DogTimerInterval = 120000;  // the heartbeat's interval; 5 s for the first tick after an update
    QString LastUpdateText;         // line 1 of data/otherset.ini as read at start

    // Settings loaded by the login window
    double StockUpperLimit = 0, StockLowerLimit = 0;
    QString MemberDiscount, MinDiscount;
    QString RetailPriceFormula, WholesalePriceFormula, MemberPriceFormula;
    QString RetailPriceFormulaTail, WholesalePriceFormulaTail, MemberPriceFormulaTail;
    QString OptionString;
    Options opt;

    // Settings loaded by the main window
    QString RetailPriceCaption, WholesalePriceCaption, MemberPriceCaption;
    QString NameCaption, SpecCaption, RemarkCaption, WarrantyCaption, ColourCaption, BrandCaption, SizeCaption,
        BarcodeCaption, Remark2Caption, BatchCaption, PurchaseField1Caption, PurchaseField2Caption,
        PurchaseField3Caption, NoteCaption;
    QString LastStockTakeTime;
    QString CompanyName, CompanyUrl, CompanyPhone, SecondPrinterName;
    QString ProductCodeBase;
    double MemberPointsRate = 0;
    QString MemberPointsRateText;
    QString ProductCodeDigits, CustomerCodeDigits;
    QString ScaleBarcodePrefix, ScaleBarcodeMode;
    QString DocNumberWidth;
    // Who reserves a document number: this user with the numbering settings (width 6 unless set, 8 at most).
    DocNumberUser numberUser() const {
        const int w = DocNumberWidth.trimmed().toInt();
        return DocNumberUser{CurrentUser, UserJobNumber, opt.OptDailyDocNumbers, w > 0 ? std::min(w, 8) : 6};
    }

    // data/data.ini
    QString ReceiptPrinterPort, DrawerCommand, PoleDisplayPort;
    QString SalesDocTemplate, PosReceiptTemplate, PurchaseDocTemplate, PurchaseReportTemplate, StockTakeTemplate,
        VoucherTemplate, SalesDayReportTemplate, CustomerStatementTemplate, SupplierStatementTemplate,
        TransferDocTemplate, AssemblyDocTemplate, SettlementSlipTemplate, ProductLabelTemplate;
    QString BannerPicturePath, SkinName, PosAccount, SalesQueryMode, BackupFolder, CategoryTreeShown;
    int PickerWidth = 160, PickerLeft = 100, PickerTop = 80;
    QString MemberTopUpTemplate;

    // Cached pick lists (the hidden lists of the main window)
    PickList warehouses;          // FlatComboBox2: 仓库表.仓库
    PickList accounts;            // FlatComboBox6: 现金银行表.帐号名称
    PickList salesmen;            // FlatComboBox5: 员工资料表.姓名
    QList<CategoryNode> categoryTree;  // TreeView1
    PickList productNames;        // FlatEdit1: 品名表.品名
    PickList specs;               // FlatComboBox8: 规格
    PickList units;               // FlatComboBox11: 单位
    PickList brands;              // FlatComboBox10: 品牌
    PickList remarks;             // FlatComboBox9: 备注
    PickList purchaseNotes;       // FlatComboBox1: 进货单附加说明
    PickList purchaseSummaries;   // FlatComboBox3: 进货单摘要
    PickList salesNotes;          // FlatComboBox4: 销售单附加说明
    PickList salesSummaries;      // FlatComboBox7: 销售单摘要

    // Permission n (1-based) is refused only when its character is "0"; a short string grants.
    bool hasRight(int n) const {
        return n < 1 || n > UserRights.size() || UserRights.at(n - 1) != QLatin1Char('0');
    }
};
